// Buttons, toggles and sprite sets: press feedback, the sprite button's guards and message, the
// image toggle, the state-object toggle, and the sprite set's lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/device/Touch.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/physics/MouseEvents.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/ui/ButtonAnimation.h"
#include "kestrel/ui/ButtonSprite.h"
#include "kestrel/ui/ImageToggle.h"
#include "kestrel/ui/MultipleSpriteAsset.h"
#include "kestrel/ui/UIToggle.h"
#include "support/ShellTest.h"
#include "support/SlotManagerScript.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::Color;
using Engine::GameObject;
using Engine::Vector3;

namespace
{

// Sprites over one texture, each with its own name.
struct SpriteSet
{
    // Declared before owned, because members are destroyed in reverse order and the sprites point
    // to this texture.
    Engine::Texture2D texture{4, 4, "atlas"};
    // Held through unique_ptr so that a sprite keeps its address when the vector grows; the tests
    // hold on to the raw pointers.
    std::vector<std::unique_ptr<Engine::Sprite>> owned;

    // Returns a borrowed pointer that is valid as long as this set lives. Names are not checked,
    // so a test can add two different sprites under one name.
    Engine::Sprite* Add(const std::string& name)
    {
        owned.push_back(std::make_unique<Engine::Sprite>(&texture, Engine::Rect{0, 0, 4, 4},
                                                         Engine::Vector2{0.5f, 0.5f}, name));
        return owned.back().get();
    }
};

// The asset as it is when loaded.
class LoadedSpriteAsset : public KTOV_Lumen::Slot::MultipleSpriteAsset
{
public:
    using MultipleSpriteAsset::OnEnable;
};

}  // namespace

// Adds nothing to the shell fixture; it names the suite and is the base of SpriteButtonTest.
class ButtonsTest : public ShellTest::ShellFixture
{
};

// ---- Press feedback ----

TEST_F(ButtonsTest, PressShrinksAndReleaseRestoresWithTheButtonsOwnTintOnlyWhenTintingIsOn)
{
    using Transition = Engine::Selectable::Transition;
    // One row gives the component's settings and the values expected from them: pressed and rest
    // are x scales, and pressedImage is the image colour while held.
    struct Case
    {
        const char* name;
        bool useSelfScale;
        float objectScale;
        bool colorTineEnable;
        // Nine tenths of rest: 0.9 for a rest scale of 1, and 1.8 for a rest scale of 2.
        float pressed;
        float rest;
        Transition transition;
        Color pressedImage;
    };
    // Green is the channel compared below, and 0.25 against white's 1 leaves no doubt whether the
    // tint was applied.
    const Color pressedColor{0.5f, 0.25f, 0.125f, 1};
    const Color white{1, 1, 1, 1};
    // The second and third rows differ in useSelfScale alone. With it the scene scale of 2 is the
    // base; without it the base is 1, so even the release ends at 1 and not at 2.
    const Case cases[] = {
        {"defaults", false, 1, false, 0.9f, 1, Transition::None, white},
        {"useSelfScale at 2", true, 2, false, 1.8f, 2, Transition::None, white},
        {"scene scale ignored without useSelfScale", false, 2, false, 0.9f, 1, Transition::None, white},
        {"tint on", false, 1, true, 0.9f, 1, Transition::ColorTint, pressedColor},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* canvas = MakeCanvas();
        GameObject* go = MakeImage("Btn", canvas, 100, 100, 50, 50);
        // The flags and the scale have to be in place before the component is first enabled, so
        // the object is activated only after they are set.
        go->SetActive(false);
        go->transform()->SetLocalScale({c.objectScale, c.objectScale, c.objectScale});
        auto* button = go->AddComponent<Engine::Button>();
        button->SetColors({white, pressedColor, 0.1f});
        auto* anim = go->AddComponent<ButtonAnimation>();
        anim->useSelfScale = c.useSelfScale;
        anim->colorTineEnable = c.colorTineEnable;
        go->SetActive(true);
        auto* image = go->GetComponent<Engine::Image>();
        Engine::PointerEventData e = PointerOn(go, 1, 100, 100);

        // Checked before any press: enabling the animation has already set the button's
        // transition, to ColorTint when colorTineEnable is on and to None otherwise.
        EXPECT_EQ(button->transition(), c.transition);
        anim->OnPointerDown(e);
        // One frame is 0.05 s, half of the 0.1 s tween. In the first row that is 1 + (0.9 - 1) *
        // 0.5 = 0.95.
        Frames(1, 0.05f);
        const float halfway = c.rest + (c.pressed - c.rest) * 0.5f;
        EXPECT_NEAR(go->transform()->localScale().x, halfway, 1e-4f) << "linear over 0.1 s";
        // Two more frames bring the time to 0.15 s, past the end of the tween, so the scale must
        // have settled on its target.
        Frames(2, 0.05f);
        EXPECT_NEAR(go->transform()->localScale().x, c.pressed, 1e-5f);
        EXPECT_NEAR(image->color().g, c.pressedImage.g, 1e-5f);

        anim->OnPointerUp(e);
        // The way back is given the same 0.15 s.
        Frames(3, 0.05f);
        EXPECT_NEAR(go->transform()->localScale().x, c.rest, 1e-5f);
        EXPECT_NEAR(image->color().g, 1, 1e-5f);
        EXPECT_FALSE(anim->pointerDown);
        // Each row builds its own canvas, so the old one is removed and a frame is run before the
        // next row starts.
        Engine::Object::Destroy(canvas);
        Frames(1);
    }
}

// Leaving the button undoes the look but not the press. The two are tracked apart: the scale
// returns on exit, while pointerDown is cleared by the release.
TEST_F(ButtonsTest, ExitRestoresButKeepsThePressSoALaterReleaseStillCounts)
{
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeImage("Btn", canvas, 100, 100, 50, 50);
    go->AddComponent<Engine::Button>();
    auto* anim = go->AddComponent<ButtonAnimation>();
    Engine::PointerEventData e = PointerOn(go, 1, 100, 100);

    anim->OnPointerDown(e);
    // The shrink is allowed to finish first, so the return to 1 after the exit is a real change.
    Frames(3, 0.05f);
    anim->OnPointerExit(e);
    Frames(3, 0.05f);
    EXPECT_NEAR(go->transform()->localScale().x, 1, 1e-5f);
    EXPECT_TRUE(anim->pointerDown);
    anim->OnPointerUp(e);
    EXPECT_FALSE(anim->pointerDown);
}

TEST_F(ButtonsTest, ANonInteractableButtonNeitherShrinksNorTakesThePress)
{
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeImage("Btn", canvas, 100, 100, 50, 50);
    // Set before the animation is added, so the component never sees this button as interactable.
    go->AddComponent<Engine::Button>()->SetInteractable(false);
    auto* anim = go->AddComponent<ButtonAnimation>();
    Engine::PointerEventData e = PointerOn(go, 1, 100, 100);

    anim->OnPointerDown(e);
    // Waiting 0.15 s gives a wrongly started shrink time to show; checking at once would pass even
    // if a tween had begun.
    Frames(3, 0.05f);
    EXPECT_FALSE(anim->pointerDown);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1);
}

// Follows one text through three states. Enabling stores its colour and paints it white, a release
// tweens it back to the stored blue, and a click ends on white again.
TEST_F(ButtonsTest, ClickFlashEndsTextsWhiteWhileAPlainReleaseRestoresTheirOwnColour)
{
    // Blue has no red and white has full red, so the red channel alone tells the two apart.
    const Color blue{0, 0, 1, 1};
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeImage("Btn", canvas, 100, 100, 50, 50);
    GameObject* label = MakeRect("Label", go, 0, 0, 40, 20);
    auto* text = label->AddComponent<Engine::Text>();
    text->SetColor(blue);
    // The label and its colour exist before the object is activated again, because the stored
    // colours are collected on enabling.
    go->SetActive(false);
    auto* button = go->AddComponent<Engine::Button>();
    auto* anim = go->AddComponent<ButtonAnimation>();
    anim->colorTineEnable = true;
    go->SetActive(true);
    Engine::PointerEventData e = PointerOn(go, 1, 100, 100);
    // An ASSERT, since the next line indexes the first element and must not run on an empty list.
    ASSERT_EQ(anim->mTextOrginCor.size(), 1u);
    EXPECT_EQ(anim->mTextOrginCor[0].b, 1);
    EXPECT_EQ(text->color().r, 1) << "enabling sets texts white";

    anim->OnPointerDown(e);
    Frames(3, 0.05f);
    anim->OnPointerUp(e);
    Frames(3, 0.05f);
    EXPECT_NEAR(text->color().r, 0, 1e-5f) << "a release returns the text to blue";

    // Press goes through the button's click rather than through the pointer handlers, so it is the
    // flash that runs and not the release path.
    button->Press();
    // Six frames give 0.3 s, so the flash has ended before the colour is read.
    Frames(6, 0.05f);
    EXPECT_NEAR(text->color().r, 1, 1e-5f) << "the flash ends white";
}

// ---- Sprite button ----

class SpriteButtonTest : public ButtonsTest
{
protected:
    // The script is run in the shell's Lua VM before any button is pressed, because Calls later
    // reads the messages back from that VM. The door gets a renderer and a collider before the
    // ButtonSprite is added.
    void SetUp() override
    {
        ButtonsTest::SetUp();
        LuaManager::Instance()->luaEnv->DoString(ShellTest::kSlotManagerScript);
        system = MakeEventSystem();
        canvas = MakeCanvas();
        go = GameObject::Create("Door");
        // A rest scale other than 1 shows that the press is relative to the object's own scale: 2
        // becomes 1.8, and a release must return to 2.
        go->transform()->SetLocalScale({2, 2, 2});
        renderer = go->AddComponent<Engine::SpriteRenderer>();
        renderer->SetSprite(sprites.Add("rest"));
        collider = go->AddComponent<Engine::BoxCollider>();
        button = go->AddComponent<ButtonSprite>();
        button->clickedSprite = sprites.Add("clicked");
        Frames(1);
    }

    // The pointer at (x, y) for the next presses.
    void PointerAt(float x, float y)
    {
        player().AddTouches({Engine::Touch{0, {x, y}, {}, Engine::TouchPhase::Began, 1}});
        // A frame is run so that the touch has been taken in before a test calls
        // MouseEvents::Press.
        Frames(1);
    }

    // Joins the entries of Lua's calls table with '|', giving an empty string when nothing was
    // sent. Nothing here clears the table, so within one test the entries add up over successive
    // presses.
    std::string Calls()
    {
        return LuaManager::Instance()
            ->luaEnv->DoString("return table.concat(calls, '|')")
            .at(0)
            .As<std::string>();
    }

    // Owns the sprites that the renderer and the button refer to, so it has to live as long as the
    // fixture.
    SpriteSet sprites;
    // The pointers from here on are borrowed and are filled in by SetUp. One that a test destroys,
    // as happens to system below, must not be used afterwards.
    Engine::EventSystem* system = nullptr;
    GameObject* canvas = nullptr;
    GameObject* go = nullptr;
    Engine::SpriteRenderer* renderer = nullptr;
    Engine::BoxCollider* collider = nullptr;
    ButtonSprite* button = nullptr;
};

TEST_F(SpriteButtonTest, PressAndClickAreRefusedUnderUiAndSendOnlyWithAKey)
{
    // The pressed values and calls are what a row expects; the look after the release is the same
    // for every row and is checked in the loop.
    struct Case
    {
        const char* name;
        bool panelUnderPointer;
        ButtonSprite::BTN_TYPE type;
        std::string key;
        float pressedScale;
        std::string pressedSprite;
        float pressedTint;
        std::string calls;
    };
    // The first row has a key, yet the panel keeps scale, sprite and message untouched. DEFAULT
    // darkens the renderer to 0.5 and keeps the sprite, while NORMAL swaps in clickedSprite and
    // keeps the tint at 1. The sending row must stay last, because its entry would remain in Calls
    // for any row after it.
    const Case cases[] = {
        {"under a UI panel", true, ButtonSprite::BTN_TYPE::DEFAULT, "OPEN_DOOR", 2, "rest", 1, ""},
        {"grey press, empty key", false, ButtonSprite::BTN_TYPE::DEFAULT, "", 1.8f, "rest", 0.5f, ""},
        {"sprite swap with a key", false, ButtonSprite::BTN_TYPE::NORMAL, "OPEN_DOOR", 1.8f, "clicked", 1,
         "true:OPEN_DOOR:string:left"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The panel is centred on the pointer position used below, so the UI lies over the door at
        // that point.
        GameObject* panel = c.panelUnderPointer ? MakeImage("Panel", canvas, 300, 300, 200, 200) : nullptr;
        button->btnType = c.type;
        button->messagerKey = c.key;
        button->messagerParam = "left";
        PointerAt(300, 300);

        // The collider is passed in directly, so whether the press is refused depends on the
        // button's own check for UI under the pointer.
        Engine::MouseEvents::Press(collider);
        EXPECT_FLOAT_EQ(go->transform()->localScale().x, c.pressedScale);
        EXPECT_EQ(renderer->sprite()->name(), c.pressedSprite);
        EXPECT_FLOAT_EQ(renderer->color().r, c.pressedTint);
        // Releasing on the collider that was pressed is what counts as a click and may send the
        // message.
        Engine::MouseEvents::Release(collider);
        EXPECT_FLOAT_EQ(go->transform()->localScale().x, 2);
        EXPECT_EQ(renderer->sprite()->name(), "rest");
        EXPECT_FLOAT_EQ(renderer->color().r, 1);
        EXPECT_EQ(Calls(), c.calls);

        // Left in place, the panel would still cover (300, 300) and block the presses of the
        // following rows.
        if (panel != nullptr)
        {
            Engine::Object::Destroy(panel);
            Frames(1);
        }
    }
}

TEST_F(SpriteButtonTest, AReleaseAwayFromTheSpriteRestoresTheLookWithoutAMessage)
{
    // With a key set, a missing message can only come from where the release happened.
    button->messagerKey = "OPEN_DOOR";
    PointerAt(10, 10);

    Engine::MouseEvents::Press(collider);
    // A null collider means that the release hit nothing. The pressed button must still be
    // restored, or it would stay small and grey.
    Engine::MouseEvents::Release(nullptr);

    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 2);
    EXPECT_FLOAT_EQ(renderer->color().r, 1);
    EXPECT_EQ(Calls(), "");
}

TEST_F(SpriteButtonTest, WithoutAnEventSystemOrWhileDisabledNothingHappens)
{
    button->messagerKey = "OPEN_DOOR";
    PointerAt(10, 10);
    // First half: the event system is present and only the button is disabled.
    button->SetEnabe(false);
    Engine::MouseEvents::Press(collider);
    Engine::MouseEvents::Release(collider);
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 2);

    // Enabled again so that the second half tests the missing event system alone.
    button->SetEnabe(true);
    Engine::Object::Destroy(system->gameObject());
    Frames(1);
    Engine::MouseEvents::Press(collider);
    Engine::MouseEvents::Release(collider);
    EXPECT_FLOAT_EQ(renderer->color().r, 1);
    EXPECT_EQ(Calls(), "");
    // The static pick also needs the event system and returns null without one.
    EXPECT_EQ(ButtonSprite::GetFirstPickSceneObject({10, 10}), nullptr);
}

// ---- Toggles ----

TEST_F(ButtonsTest, ImageToggleFlipsOnClickShowingOneImageAndMakingItTheTarget)
{
    // The toggle starts on, so the first click turns it off. Each change swaps which image is
    // enabled and hands the visible one to the button as its target graphic.
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("Toggle", canvas, 100, 100, 50, 50);
    auto* on = MakeImage("On", go, 0, 0, 50, 50)->GetComponent<Engine::Image>();
    auto* off = MakeImage("Off", go, 0, 0, 50, 50)->GetComponent<Engine::Image>();
    // Inactive until both images are assigned, so the toggle is not enabled without them.
    go->SetActive(false);
    auto* button = go->AddComponent<Engine::Button>();
    auto* toggle = go->AddComponent<KTOV_Lumen::Slot::ImageToggle>();
    toggle->OnImage = on;
    toggle->OffImage = off;
    go->SetActive(true);
    // Keeps the values in order, so the check below covers what was reported as well as how often.
    std::vector<bool> told;
    toggle->onValueChanged.AddListener(
        VEX::Kestrel::Core::Delegate<void(bool)>::FromCallable([&](bool v) { told.push_back(v); }));

    button->Press();
    EXPECT_FALSE(on->enabled());
    EXPECT_TRUE(off->enabled());
    EXPECT_EQ(button->targetGraphic(), off);
    button->Press();
    EXPECT_TRUE(on->enabled());
    EXPECT_FALSE(off->enabled());
    EXPECT_EQ(button->targetGraphic(), on);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));

    // The toggle is on at this point, so InitValue(false) does change the state, as the visible
    // off image shows, but silently. SetIsOn(false) then finds the value already set and reports
    // nothing either.
    toggle->InitValue(false);
    toggle->SetIsOn(false);
    EXPECT_EQ(told.size(), 2u) << "neither InitValue nor the same value tells";
    EXPECT_TRUE(off->enabled());
}

TEST_F(ButtonsTest, UIToggleShowsItsStateObjectsOnChangesOnlyAndSubscribesOncePerEnable)
{
    GameObject* go = GameObject::Create("Tab");
    GameObject* selected = GameObject::Create("Selected");
    GameObject* unselected = GameObject::Create("Unselected");
    go->SetActive(false);
    auto* toggle = go->AddComponent<KTOV_Lumen::Slot::UIToggle>();
    toggle->m_selectTemplate = selected;
    toggle->m_notSelectTemplate = unselected;
    // Enabled, disabled and enabled again: a handler that was not removed on disabling would now
    // be subscribed twice.
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_TRUE(selected->activeSelf()) << "enabling alone sets neither";
    EXPECT_TRUE(unselected->activeSelf());
    int changes = 0;
    toggle->onValueChanged().AddListener(
        VEX::Kestrel::Core::Delegate<void(bool)>::FromCallable([&](bool) { ++changes; }));

    // The toggle starts on, so this first call counts as a change and brings the two objects into
    // line with the state for the first time.
    toggle->SetIsOn(false);
    EXPECT_FALSE(selected->activeSelf());
    EXPECT_TRUE(unselected->activeSelf());
    toggle->SetIsOn(true);
    EXPECT_TRUE(selected->activeSelf());
    EXPECT_FALSE(unselected->activeSelf());
    // One listener is the toggle's own and one is the lambda above; a leftover subscription would
    // make it 3.
    EXPECT_EQ(toggle->onValueChanged().GetListenerCount(), 2) << "its own handler once, after two enables";
    EXPECT_EQ(changes, 2);
}

// ---- Sprite sets ----

TEST_F(ButtonsTest, SpriteSetLookupIsLinearUpToSixteenAndAMapKeepingTheFirstOfARepeatAbove)
{
    // map tells whether the dictionary should be filled, and warnings how many log warnings
    // building it should cause.
    struct Case
    {
        const char* name;
        int count;
        bool duplicate;
        bool map;
        int warnings;
    };
    // Sixteen and seventeen sprites sit on either side of the limit. The repeat is present on both
    // sides, so the rows also show that only the map warns about it.
    const Case cases[] = {
        {"16 with a repeat", 16, true, false, 0},
        {"17 with a repeat", 17, true, true, 1},
        {"17 distinct", 17, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Warnings are counted per row, so those of the row before must be gone.
        ClearLog();
        // Declared before the asset, so the sprites outlive the asset that points to them.
        SpriteSet sprites;
        LoadedSpriteAsset asset;
        std::vector<Engine::Sprite*> list;
        for (int i = 0; i < c.count; ++i)
        {
            list.push_back(sprites.Add("s" + std::to_string(i)));
        }
        Engine::Sprite* repeat = nullptr;
        if (c.duplicate)
        {
            repeat = sprites.Add("s3");
            // The last entry becomes a second, different sprite named "s3". With 17 sprites it
            // sits at index 16, while the first s3 stays at index 3, so a pointer comparison tells
            // which one a lookup returns.
            list.back() = repeat;
        }
        asset.SetSprites(list);
        // Has to follow SetSprites, because OnEnable chooses between search and map by the number
        // of sprites it finds.
        asset.OnEnable();

        EXPECT_EQ(!asset.m_SpriteDict.empty(), c.map);
        EXPECT_EQ(asset.GetSprite("s3"), list[3]) << "the first s3";
        EXPECT_EQ(asset.GetSprite("s0"), list[0]);
        EXPECT_EQ(asset.GetSprite("missing"), nullptr);
        EXPECT_EQ(Messages(Engine::LogType::Warning).size(), static_cast<size_t>(c.warnings));
        // The explicit check throws for a repeat in both modes, including the linear one that logs
        // nothing.
        if (c.duplicate)
        {
            EXPECT_THROW(asset.CheckSpriteNamesOrThrow(), VEX::Kestrel::Core::InvalidOperationException);
        }
    }
}

TEST_F(ButtonsTest, SetSpritesRebuildsAMapInUseAndTheLinearSearchReadsTheNewArray)
{
    // Three assets cover the three states OnEnable can leave behind: a map, a linear search, and
    // no choice at all.
    SpriteSet sprites;
    std::vector<Engine::Sprite*> many;
    for (int i = 0; i < 17; ++i)
    {
        many.push_back(sprites.Add("a" + std::to_string(i)));
    }
    LoadedSpriteAsset mapped;
    mapped.SetSprites(many);
    mapped.OnEnable();
    Engine::Sprite* fresh = sprites.Add("fresh");
    // The new array holds a single sprite, yet the asset keeps using its map; SetSprites refills
    // it instead of going back to the linear search.
    mapped.SetSprites({fresh});
    EXPECT_EQ(mapped.GetSprite("fresh"), fresh);
    EXPECT_EQ(mapped.GetSprite("a0"), nullptr) << "the old names are gone from the map";

    LoadedSpriteAsset linear;
    // One sprite at load time selects the linear search, and it stays in use after the array grows
    // to 17.
    linear.SetSprites({many[0]});
    linear.OnEnable();
    linear.SetSprites(many);
    EXPECT_EQ(linear.GetSprite("a16"), many[16]);
    EXPECT_TRUE(linear.m_SpriteDict.empty()) << "the choice is made once";

    LoadedSpriteAsset empty;
    // Enabled with no sprites, so GetSprite by name finds nothing even after sprites arrive.
    // GetSprite_Simple does not depend on that choice and still finds them.
    empty.OnEnable();
    empty.SetSprites(many);
    EXPECT_EQ(empty.GetSprite("a1"), nullptr) << "no lookup chosen while it loaded empty";
    EXPECT_EQ(empty.GetSprite_Simple("a1"), many[1]);
}

TEST_F(ButtonsTest, SpriteSetIndexOutsideTheArrayIsAnIndexError)
{
    SpriteSet sprites;
    LoadedSpriteAsset asset;
    asset.SetSprites({sprites.Add("a"), sprites.Add("b")});
    EXPECT_EQ(asset.GetSprite(1)->name(), "b");
    // Valid indices are 0 and 1. The values tried are just below the range, exactly the size, and
    // far beyond it.
    for (int index : {-1, 2, 1 << 30})
    {
        SCOPED_TRACE(index);
        EXPECT_THROW(asset.GetSprite(index), VEX::Kestrel::Core::IndexOutOfRangeException);
    }
    // This overload appends and does not clear the vector: the null already there plus two sprites
    // make 3.
    std::vector<Engine::Sprite*> appended{nullptr};
    asset.GetSprites(appended);
    EXPECT_EQ(appended.size(), 3u);
    EXPECT_EQ(asset.GetSprites().size(), 2u);
}

TEST_F(ButtonsTest, CheckSpriteNamesNamesTheFirstRepeat)
{
    SpriteSet sprites;
    LoadedSpriteAsset asset;
    // Both names repeat. Reading from the front, the second y at index 2 comes before the second x
    // at index 3, so y is reported. A check that compared x with all later names first would
    // report x.
    asset.SetSprites({sprites.Add("x"), sprites.Add("y"), sprites.Add("y"), sprites.Add("x")});
    try
    {
        asset.CheckSpriteNamesOrThrow();
        // Reached only if nothing was thrown; without it the test would pass silently.
        FAIL() << "no error";
    }
    catch (const VEX::Kestrel::Core::InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "Name 'y' has been added twice.");
    }
}

}  // namespace UiTesting
