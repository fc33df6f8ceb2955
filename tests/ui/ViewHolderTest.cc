// View binding by name, particle sorting, and a Lua screen driving a bound template.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/engine/rendering/ParticleSystemRenderer.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/EventHandlers.h"
#include "kestrel/engine/ui/ExecuteEvents.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/platform/SkeletonData.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/ui/SpineController.h"
#include "kestrel/ui/UIFormattedInteger.h"
#include "kestrel/ui/ViewHolder.h"
#include "support/EngineTest.h"
#include "ui/UiLuaTest.h"
#include "ui/UiRig.h"

namespace UiTesting
{

using Engine::GameObject;
using KTOV_Lumen::Slot::ViewHolder;

namespace
{

// Returns the new object so that calls nest: Child("m_btn_Ok", Child("m_go_Panel", root)) builds
// two levels in one expression. Siblings are created in call order, and the expected strings below
// depend on that.
GameObject* Child(const std::string& name, GameObject* parent)
{
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
}

// Turns a bound list into one string that a test can compare whole. A component is shown by the
// name of its object and a null entry as "-", so a list holding a Close button and a null reads
// "m__btn_Close,-".
template <class T>
std::string Names(const std::vector<Engine::Ref<T>>& list)
{
    std::string text;
    for (const auto& ref : list)
    {
        text += text.empty() ? "" : ",";
        T* entry = ref.Get();
        // A null entry is written out instead of skipped, since its position in the list is part
        // of what the tests check.
        if (entry == nullptr)
        {
            text += "-";
        }
        else if constexpr (std::is_same_v<T, GameObject>)
        {
            text += entry->name();
        }
        else
        {
            // The constexpr branches are needed because a GameObject has a name itself, while a
            // component reaches one through its object.
            text += entry->gameObject()->name();
            if constexpr (std::is_same_v<T, Engine::Image>)
            {
                // The suffix is the only sign of whether binding kept or cleared the sprite of an
                // image.
                text += entry->sprite() != nullptr ? "+sprite" : "";
            }
        }
    }
    return text;
}

// The lists the name binding fills, those not empty, as "List=a,b;...".
std::string Bound(const ViewHolder& h)
{
    std::string text;
    // Empty lists are left out, so an expected string names just the lists with entries, and a
    // list filled by mistake still breaks the comparison.
    auto add = [&text](const char* name, const std::string& entries)
    {
        if (!entries.empty())
        {
            text += (text.empty() ? "" : ";") + std::string(name) + "=" + entries;
        }
    };
    // The order of these calls fixes the order within the expected strings, whatever the order in
    // the tree. ViewHolders and ParticleSystemRenderers are not printed.
    add("SceneObjects", Names(h.SceneObjects));
    add("Buttons", Names(h.Buttons));
    add("Texts", Names(h.Texts));
    add("RichTexts", Names(h.RichTexts));
    add("Images", Names(h.Images));
    add("RawImages", Names(h.RawImages));
    add("Sliders", Names(h.Sliders));
    add("InputFields", Names(h.InputFields));
    add("CanvasGroups", Names(h.CanvasGroups));
    add("FormattedIntegers", Names(h.FormattedIntegers));
    add("SpineControllers", Names(h.SpineControllers));
    add("AnimatorControllers", Names(h.AnimatorControllers));
    return text;
}

}  // namespace

class ViewHolderTest : public EngineTesting::EngineTest
{
protected:
    // Declared before the sprite, which takes its address: members are built in this order and
    // destroyed in reverse.
    Engine::Texture2D texture{4, 4, "icon"};
    Engine::Sprite sprite{&texture, {0, 0, 4, 4}};
};

// Each case builds a tree under a fresh root, parses it and compares both the filled lists and the
// logged errors. The errors are compared even where none are expected, so a case that binds
// correctly but logs something fails.
TEST_F(ViewHolderTest, ParseUIBindsChildrenByNameInPostOrder)
{
    struct Case
    {
        const char* what;
        std::function<void(GameObject* root, Engine::Sprite* sprite)> build;
        // How often ParseUI runs on the same tree; more than once shows what a repeated parse does
        // to lists already filled.
        int parses;
        std::string bound;
        std::vector<std::string> errors;
    };
    // The sprite is set before parsing, so its absence afterwards can only come from the binding.
    auto image = [](const std::string& name, GameObject* parent, Engine::Sprite* sprite)
    { Child(name, parent)->AddComponent<Engine::Image>()->SetSprite(sprite); };
    const std::vector<Case> cases = {
        {"a subtree before its root",
         [](GameObject* root, Engine::Sprite*)
         { Child("m_btn_Ok", Child("m_go_Panel", root))->AddComponent<Engine::Button>(); },
         1,
         "SceneObjects=m_go_Panel;Buttons=m_btn_Ok",
         {}},
        {"siblings in order, twice over",
         [](GameObject* root, Engine::Sprite*)
         {
             // Parsing appends and does not clear: the first pass gives A,B and the second adds
             // A,B again. A caller that parses twice must expect doubled entries.
             Child("m_txt_A", root)->AddComponent<Engine::Text>();
             Child("m_txt_B", root)->AddComponent<Engine::Text>();
         },
         2,
         "Texts=m_txt_A,m_txt_B,m_txt_A,m_txt_B",
         {}},
        {"an unprefixed child is walked, not bound",
         [](GameObject* root, Engine::Sprite*)
         { Child("m_btn_Ok", Child("Title", root))->AddComponent<Engine::Button>(); },
         1,
         "Buttons=m_btn_Ok",
         {}},
        {"a sub-view is bound but not walked into",
         [](GameObject* root, Engine::Sprite*)
         {
             // The sub-view's own name still binds it as a scene object in the outer holder, but
             // its ViewHolder component ends the walk there, so m_btn_Inner appears in no outer
             // list.
             GameObject* sub = Child("m_go_Sub", root);
             sub->AddComponent<ViewHolder>();
             Child("m_btn_Inner", sub)->AddComponent<Engine::Button>();
         },
         1,
         "SceneObjects=m_go_Sub",
         {}},
        {"empty parts are dropped; a missing widget leaves an empty entry",
         [](GameObject* root, Engine::Sprite*)
         {
             // Split at the underscores, this name gives "m", "", "btn" and "Close". With the
             // empty part dropped, "btn" is the kind, as in a name with single underscores.
             Child("m__btn_Close", root)->AddComponent<Engine::Button>();
             // The kind is known but the object has no Button. The list gets a null entry and no
             // error is logged, so code that indexes Buttons must be ready for null.
             Child("m_btn_Bare", root);
             Child("m_txt_Bare", root);
         },
         1,
         "Buttons=m__btn_Close,-;Texts=-",
         {}},
        {"img keeps its sprite, dyimg loses it",
         [&image](GameObject* root, Engine::Sprite* sprite)
         {
             // Both images start with the same sprite, so the kind in the name is the only
             // difference between them.
             image("m_img_Keep", root, sprite);
             image("m_dyimg_Load", root, sprite);
         },
         1,
         "Images=m_img_Keep+sprite,m_dyimg_Load",
         {}},
        {"unknown, empty and differently cased kinds",
         [](GameObject* root, Engine::Sprite*)
         {
             // The first three names carry the "m" prefix and an unknown kind, and each logs an
             // error: "foo", the empty kind of "m_", and "BTN", because kinds are case-sensitive.
             // "M_btn_Upper" fails at the prefix, so it is passed over without an error.
             Child("m_foo_Bar", root);
             Child("m_", root);
             Child("m_BTN_Loud", root)->AddComponent<Engine::Button>();
             Child("M_btn_Upper", root)->AddComponent<Engine::Button>();
         },
         1,
         "",
         {"[foo][m_foo_Bar (Transform)] not exist!", "[][m_ (Transform)] not exist!",
          "[BTN][m_BTN_Loud (Transform)] not exist!"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Errors of the previous case would otherwise be counted against this one.
        ClearLog();
        GameObject* root = GameObject::Create("View");
        auto* holder = root->AddComponent<ViewHolder>();
        c.build(root, &sprite);
        for (int i = 0; i < c.parses; ++i)
        {
            // The walk starts at the holder's own transform. The root is named "View", without the
            // prefix, so it adds no entry itself.
            holder->ParseUI(root->transform());
        }
        EXPECT_EQ(Bound(*holder), c.bound);
        EXPECT_EQ(Messages(Engine::LogType::Error), c.errors);
        GameObject::DestroyImmediate(root);
    }
}

// A listed renderer gets the order of the canvas above it plus one, so 5 gives 6. The list also
// holds a null, a destroyed renderer and one with no canvas, none of which may stop the others
// from being sorted.
TEST_F(ViewHolderTest, ParticleRenderersSortAboveTheirCanvasWhenTheHolderStarts)
{
    GameObject* canvasObject = MakeCanvas();
    canvasObject->GetComponent<Engine::Canvas>()->SetSortingOrder(5);
    GameObject* view = Child("View", canvasObject);
    auto* holder = view->AddComponent<ViewHolder>();
    // The renderer sits two levels below the holder, with a plain Panel between, so the canvas has
    // to be found further up than its parent.
    auto* under = Child("Sparks", Child("Panel", view))->AddComponent<Engine::ParticleSystemRenderer>();
    // This object is outside the canvas; its order of 3 must survive.
    auto* loose = GameObject::Create("Loose")->AddComponent<Engine::ParticleSystemRenderer>();
    loose->SetSortingOrder(3);
    GameObject* gone = GameObject::Create("Gone");
    holder->ParticleSystemRenderers = {under, nullptr, gone->AddComponent<Engine::ParticleSystemRenderer>(),
                                       loose};
    // Destroyed after the list is filled, so the holder starts with an entry whose component is
    // gone.
    GameObject::DestroyImmediate(gone);

    // The holder sorts when it starts, which needs a frame to run.
    Frames(1);
    EXPECT_EQ(under->sortingOrder(), 6);
    EXPECT_EQ(loose->sortingOrder(), 3);

    canvasObject->GetComponent<Engine::Canvas>()->SetSortingOrder(9);
    // The order is worked out from the canvas again and not added to the renderer's current one: 9
    // + 1 = 10, where adding to the old 6 would give 7.
    holder->SetParticleSortingOrders();
    EXPECT_EQ(under->sortingOrder(), 10);
}

class ViewHolderLuaTest : public UiLuaTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first; the platform types, among them the SkeletonGraphic used by
        // the template below, are registered on top of that.
        UiLuaTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        Platform::RegisterPlatformTypes(scene);
    }
};

// The template is copied, a Lua table parses the copy and drives its widgets, and the C++ side
// then checks the results on the copy and that the template kept its own state.
TEST_F(ViewHolderLuaTest, ALuaScreenBindsAnInstanceOfItsTemplateAndDrivesTheWidgets)
{
    // The template, as authored.
    GameObject* canvas = MakeCanvas();
    GameObject* prefab = Child("ShopView", canvas);
    prefab->AddComponent<ViewHolder>();
    Child("m_btn_Close", prefab)->AddComponent<Engine::Button>();
    Child("m_txt_Title", prefab)->AddComponent<Engine::Text>();
    // This object has both a Text and a UIFormattedInteger. Its kind, inttxt, binds it to
    // FormattedIntegers alone, so Texts holds just the title.
    GameObject* coins = Child("m_inttxt_Coins", prefab);
    coins->AddComponent<Engine::Text>();
    coins->AddComponent<KTOV_Lumen::Slot::UIFormattedInteger>();
    GameObject* panel = Child("m_go_Panel", prefab);
    Child("m_img_Icon", panel)->AddComponent<Engine::Image>();
    GameObject* hero = Child("m_spine_Hero", panel);
    hero->AddComponent<Platform::Spine::SkeletonGraphic>();
    hero->AddComponent<KTOV_Lumen::Slot::SpineController>();
    // An unknown kind in the middle of the template: it must log one error and leave the siblings
    // after it bound.
    Child("m_foo_Bar", prefab);
    // A nested view with its own holder. The outer parse lists the object, not its button, and
    // does not fill the inner holder either.
    GameObject* sub = Child("m_go_Sub", prefab);
    sub->AddComponent<ViewHolder>();
    Child("m_btn_Buy", sub)->AddComponent<Engine::Button>();

    GameObject* view = Engine::Instantiator::Instantiate(*prefab, canvas->transform());
    auto data = std::make_shared<Platform::Spine::SkeletonData>();
    // The length 1.25 is exact in binary, so it passes through Lua and prints as "1.25" without
    // rounding.
    data->AddAnimation("cheer", 1.25f);
    Engine::Transform* heroCopy = view->transform()->Find("m_go_Panel/m_spine_Hero");
    ASSERT_NE(heroCopy, nullptr);
    // The data goes on the copy before the script runs, because Open plays "cheer" at once and
    // keeps the length it returns.
    heroCopy->gameObject()->GetComponent<Platform::Spine::SkeletonGraphic>()->SetSkeletonData(data);
    env.SetGlobal("root", view);
    env.SetGlobal("holder", view->GetComponent<ViewHolder>());
    // Open has to parse first, since the later get_Item(0) calls need filled lists. These lists
    // count from 0 to Count - 1, unlike Lua tables. The names are recorded before the widgets are
    // changed, and the click listener counts into the table, where the test can read it back.
    env.DoString(R"(
        local LH = CS.LuaHelper
        local function names(list)
            local t = {}
            for i = 0, list.Count - 1 do
                local o = list:get_Item(i)
                t[#t + 1] = o and (o.gameObject or o).name or '-'
            end
            return table.concat(t, ',')
        end
        ShopView = {closed = 0}
        function ShopView:Open(holder)
            self.holder = holder
            holder:ParseUI(holder.transform)
            self.bound = table.concat({names(holder.SceneObjects), names(holder.Buttons), names(holder.Texts),
                names(holder.FormattedIntegers), names(holder.Images), names(holder.SpineControllers),
                tostring(holder.ViewHolders.Count)}, ' | ')
            holder.Texts:get_Item(0).m_Text = 'Garage'
            holder.FormattedIntegers:get_Item(0):SetNumber(2500, false)
            self.cheer = holder.SpineControllers:get_Item(0):Play('cheer', true)
            local close = holder.Buttons:get_Item(0)
            local trigger = LH.AddMissingComponent(close.gameObject, CS.KTOV_Lumen.Slot.UIEventTrigger)
            trigger:AddListener(CS.Engine.EventTriggerType.PointerClick, function() self.closed = self.closed + 1 end)
        end
        ShopView:Open(holder)
    )");
    // 120 frames of 1/60 s make two seconds, longer than the 1.25 s animation, and the track is
    // still expected to have a current entry.
    Frames(120, 1.0f / 60);
    Engine::PointerEventData click = PointerOn(view, 0, 0, 0);
    GameObject* close = view->transform()->Find("m_btn_Close")->gameObject();
    Engine::ExecuteEvents::Execute(close, click, &Engine::IPointerClickHandler::OnPointerClick);

    // The last field is the count of ViewHolders: it stays 0 although m_go_Sub carries a holder,
    // as the name binding puts that object in SceneObjects.
    EXPECT_EQ(
        Eval("return ShopView.bound"),
        "m_go_Panel,m_go_Sub | m_btn_Close | m_txt_Title | m_inttxt_Coins | m_img_Icon | m_spine_Hero | 0");
    EXPECT_EQ(Eval("return ShopView.cheer .. ' ' .. ShopView.closed"), "1.25 1");
    EXPECT_EQ(view->transform()->Find("m_txt_Title")->gameObject()->GetComponent<Engine::Text>()->text(),
              "Garage");
    EXPECT_EQ(coins->GetComponent<Engine::Text>()->text(), "0");  // the template itself is untouched
    // The number 2500 set from Lua reaches the Text on the same object, with its thousands
    // grouped.
    EXPECT_EQ(view->transform()->Find("m_inttxt_Coins")->gameObject()->GetComponent<Engine::Text>()->text(),
              "2,500");
    const auto* track =
        heroCopy->gameObject()->GetComponent<Platform::Spine::SkeletonGraphic>()->AnimationState();
    ASSERT_NE(track->GetCurrent(0), nullptr);
    // Comparing the whole list also proves that no other name in the template was rejected.
    EXPECT_EQ(Messages(Engine::LogType::Error),
              std::vector<std::string>{"[foo][m_foo_Bar (Transform)] not exist!"});
    EXPECT_TRUE(
        view->transform()->Find("m_go_Sub")->gameObject()->GetComponent<ViewHolder>()->Buttons.empty());
}

// Reading a list from Lua gives a copy, while assigning one replaces the holder's list after its
// entries are checked.
TEST_F(ViewHolderLuaTest, LuaReplacesWholeListsAndReadsDestroyedEntriesAsNil)
{
    GameObject* root = GameObject::Create("View");
    auto* holder = root->AddComponent<ViewHolder>();
    auto* a = Child("A", root)->AddComponent<Engine::Button>();
    auto* b = Child("B", root)->AddComponent<Engine::Button>();
    auto* text = Child("T", root)->AddComponent<Engine::Text>();
    // Filled directly and not by parsing, so the names need no prefix.
    holder->Buttons = {a, b};
    env.SetGlobal("holder", holder);
    env.SetGlobal("text", text);
    // RemoveAt(0) shortens just the copy, so kept is 2. The swapped list holds B and nil and is
    // accepted. The wrong list holds a Text, so its assignment raises an error, which pcall turns
    // into false and a message.
    env.DoString(R"(
        local LH = CS.LuaHelper
        local read = holder.Buttons
        read:RemoveAt(0)  -- a list read is the caller's own
        kept = holder.Buttons.Count
        local swapped = LH.CreateListInstance(CS.System.Object)
        swapped:Add(holder.Buttons:get_Item(1))
        swapped:Add(nil)
        holder.Buttons = swapped
        local wrong = LH.CreateListInstance(CS.System.Object)
        wrong:Add(text)
        ok, err = pcall(function() holder.Buttons = wrong end)
    )");
    EXPECT_EQ(Eval("return tostring(kept) .. ' ' .. tostring(ok)"), "2 false");
    EXPECT_NE(Eval("return tostring(err)").find("The entry at 0 is not a Engine.Button"), std::string::npos)
        << Eval("return tostring(err)");
    // This is still the swapped list: nil became a null entry, and the failed assignment after it
    // changed nothing.
    EXPECT_EQ(Names(holder->Buttons), "B,-");

    // Destroying a button does not shorten the list. Its entry stays and reads as nil, so the
    // count is still 2.
    GameObject::DestroyImmediate(b->gameObject());
    EXPECT_EQ(Eval("local l = holder.Buttons return tostring(l.Count) .. ' ' .. tostring(l:get_Item(0))"),
              "2 nil");
    // Assigning nil empties the list.
    env.DoString("holder.Buttons = nil");
    EXPECT_TRUE(holder->Buttons.empty());
}

}  // namespace UiTesting
