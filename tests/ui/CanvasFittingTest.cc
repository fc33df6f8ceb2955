// Canvas scaler choice by screen shape, the image that switches a companion with itself, the
// aspect curves, background cover, nested canvas order and the portrait mask.
#include <gtest/gtest.h>

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/CanvasScaler.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/BgAdaption.h"
#include "kestrel/ui/CanvasAdapter.h"
#include "kestrel/ui/CanvasScalerAdapter.h"
#include "kestrel/ui/UIImageWrap.h"
#include "kestrel/ui/UIPortraitHelper.h"
#include "kestrel/ui/UIScaler.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"

namespace UiTesting
{

using KTOV_Lumen::Slot::CanvasScalerAdapter;
using KTOV_Lumen::Slot::UIImageWrap;

// Loads its objects from scene text, so the UI component types must be registered before a test
// runs.
class CanvasFittingTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The registrar is needed only while registering; the scenes loaded later find the types
        // by the names in their text.
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
    }
};

TEST_F(CanvasFittingTest, WideScreensMatchHeightOthersMatchWidth)
{
    // The match value starts at 0.5, which the adapter does not choose in any case here, so
    // reading 0 or 1 proves that it has run.
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [{"name": "Canvas", "components": [
        {"type": "RectTransform"}, {"type": "Canvas"},
        {"type": "CanvasScaler", "fields": {"m_UiScaleMode": 1, "m_ReferenceResolution": [1920, 1080],
                                            "m_ScreenMatchMode": 2, "m_MatchWidthOrHeight": 0.5}},
        {"type": "CanvasScalerAdapter"}]}]})",
                                            "canvas.json");
    auto* scaler = Engine::GameObject::Find("Canvas")->GetComponent<Engine::CanvasScaler>();
    EXPECT_EQ(scaler->screenMatchMode(), Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 0);  // 1920 x 1080 is exactly the reference: width

    struct Case
    {
        int width, height;
        float match;
    };
    // The reference ratio is 1920 / 1080 = 1.78. 2400 / 1080 = 2.22 is wider and gives 1, while
    // 2048 / 1536 = 1.33 and the portrait 1080 / 2340 = 0.46 give 0. Wide and narrow sizes are
    // mixed so that the value has to switch in both directions.
    const std::vector<Case> cases = {
        {2400, 1080, 1}, {1440, 1080, 0}, {1920, 1080, 0}, {1080, 2340, 0}, {2340, 1080, 1}, {2048, 1536, 0},
    };
    for (const Case& c : cases)
    {
        // The root canvas's rect follows the screen, and the adapter follows its rect.
        Engine::Screen::SetSize(c.width, c.height);
        EXPECT_EQ(scaler->matchWidthOrHeight(), c.match) << c.width << "x" << c.height;
    }
}

TEST_F(CanvasFittingTest, WithoutAScalerNothingHappens)
{
    auto* go = Engine::GameObject::Create("Plain");
    go->AddComponent<Engine::RectTransform>();
    auto* adapter = go->AddComponent<CanvasScalerAdapter>();
    // Called by hand on an object without a scaler: it must return quietly and must not add one.
    adapter->RefreshCanvasScaler();
    EXPECT_EQ(go->GetComponent<Engine::CanvasScaler>(), nullptr);
}

TEST_F(CanvasFittingTest, TheCompanionFollowsTheImagesEnabledState)
{
    // Glow starts inactive, so finding it active later shows that the image switched it on. The
    // field refers to its companion by object name.
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Glow", "active": false},
        {"name": "Icon", "components": [{"type": "UIImageWrap", "fields": {"syncEnableGO": "Glow",
                                                                            "m_Color": [1, 1, 1, 0.5]}}]}]})",
                                            "wrap.json");
    auto* wrap = Engine::GameObject::Find("Icon")->GetComponent<UIImageWrap>();
    // The pointer is used right below, so a failed lookup has to end the test here.
    ASSERT_NE(wrap, nullptr);
    Engine::GameObject* glow = wrap->SyncEnableGO();
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->activeSelf());  // activated once the image was enabled
    EXPECT_FLOAT_EQ(wrap->color().a, 0.5f);

    wrap->SetEnabled(false);
    EXPECT_FALSE(glow->activeSelf());
    wrap->SetEnabled(true);
    EXPECT_TRUE(glow->activeSelf());

    auto* other = Engine::GameObject::Create("Other");
    // The image is disabled first, so that attaching a companion that is still active has a
    // visible effect.
    wrap->SetEnabled(false);
    wrap->SetSyncEnableGO(other);  // takes this component's enabled flag at once
    EXPECT_FALSE(other->activeSelf());
    // Dropping the companion leaves it as it is and ends the link, so enabling the image again
    // must not wake it.
    wrap->SetSyncEnableGO(nullptr);
    wrap->SetEnabled(true);
    EXPECT_FALSE(other->activeSelf());
}

}  // namespace UiTesting

namespace UiTesting
{

// Builds its objects in code rather than from scene text, so no types are registered.
class FittingTest : public EngineTesting::EngineTest
{
protected:
    // Returns an inactive object, so a test can add components and set fields before they are
    // enabled. The caller has to activate it when the behaviour under test depends on that.
    static Engine::GameObject* Rect(const std::string& name, Engine::GameObject* parent)
    {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        go->SetActive(false);
        go->AddComponent<Engine::RectTransform>();
        if (parent != nullptr)
        {
            go->transform()->SetParent(parent->transform(), false);
        }
        return go;
    }
};

TEST_F(FittingTest, TheScalerReadsItsCurvesAtTheLongOverShortSideRatio)
{
    Engine::GameObject* go = Rect("Scaled", nullptr);
    auto* scaler = go->AddComponent<KTOV_Lumen::Slot::UIScaler>();
    go->SetActive(true);
    // The curves run over ratios from 1 to 3, so a square screen reads their first values: scale 1
    // and no margins.
    scaler->CurveRectTransformScale = Engine::AnimationCurve::Linear(1, 1, 3, 0.5f);
    scaler->CurveRectTransformLeft = Engine::AnimationCurve::Linear(1, 0, 3, 100);
    scaler->CurveRectTransformTop = Engine::AnimationCurve::Linear(1, 0, 3, 40);
    scaler->AdaptRectTransfromScaleEnabled = true;
    scaler->AdaptRectTransformLeftEnabled = true;
    scaler->AdaptRectTransformTopEnabled = true;
    auto* rect = dynamic_cast<Engine::RectTransform*>(go->transform());

    struct Case
    {
        int width, height;
        float scale, left, top;
    };
    // 2340 / 1080 = 2.1667 lies 0.58333 of the way from 1 to 3. That gives a scale of 1 - 0.5 *
    // 0.58333 = 0.70833, a left margin of 58.333 and a top margin of 23.333. The portrait row
    // swaps the sides and must give the same, since the long side is divided by the short one.
    const Case cases[] = {{2340, 1080, 0.7083333f, 58.33333f, 23.33333f},
                          {1080, 2340, 0.7083333f, 58.33333f, 23.33333f},
                          {1000, 1000, 1, 0, 0}};
    for (const Case& c : cases)
    {
        Engine::Screen::SetSize(c.width, c.height);
        scaler->SetMachineId(3);
        EXPECT_NEAR(scaler->GetCurrentScale().x, c.scale, 1e-5) << c.width << "x" << c.height;
        EXPECT_NEAR(rect->offsetMin().x, c.left, 1e-3);
        // The top margin moves the upper edge down, so it appears as a negative y in offsetMax.
        EXPECT_NEAR(rect->offsetMax().y, -c.top, 1e-3);
    }
    EXPECT_EQ(scaler->machineId, 3);

    Engine::Screen::SetSize(0, 1080);
    // A scale of 2 lies outside the curve's range of 0.5 to 1, so it can survive only if the
    // refresh leaves the rect alone.
    rect->SetLocalScale({2, 2, 1});
    scaler->RefreshRectManual();
    EXPECT_EQ(scaler->GetCurrentScale().x, 2);  // a zero side changes nothing
}

TEST_F(FittingTest, ABackgroundWithoutATextureOnlyUndoesTheParentScale)
{
    Engine::GameObject* canvas = Rect("Canvas", nullptr);
    canvas->AddComponent<Engine::Canvas>();
    Engine::GameObject* scaled = Rect("Scaled", canvas);
    scaled->AddComponent<KTOV_Lumen::Slot::UIScaler>();
    // Different factors on x and y show that each axis is undone by itself: 1 / 0.5 = 2 and 1 /
    // 0.25 = 4.
    scaled->transform()->SetLocalScale({0.5f, 0.25f, 1});
    Engine::GameObject* bg = Rect("Bg", scaled);
    auto* image = bg->AddComponent<Engine::Image>();
    auto* adaption = bg->AddComponent<KTOV_Lumen::Slot::BgAdaption>();
    canvas->SetActive(true);
    scaled->SetActive(true);
    bg->SetActive(true);
    Frames(2);
    EXPECT_EQ(bg->transform()->localScale(), (Engine::Vector3{2, 4, 1}));
    EXPECT_EQ(dynamic_cast<Engine::RectTransform*>(bg->transform())->sizeDelta(),
              (Engine::Vector2{100, 100}));

    // An image's sprite gives the texture; a resize of the own rect adapts again, covering the
    // 1920 x 1080 canvas: s = max(1.875, 2.109375).
    Engine::Texture2D texture(1024, 512, "wide");
    Engine::Sprite sprite(&texture, {0, 0, 1024, 512});
    image->SetSprite(&sprite);
    Engine::Transform* target = Rect("Target", nullptr)->transform();
    adaption->m_ObjectToScale = target;
    // The size set here only triggers the adaptation, which replaces it with the covering size.
    dynamic_cast<Engine::RectTransform*>(bg->transform())->SetSizeDelta({300, 300});
    const Engine::Rect r = dynamic_cast<Engine::RectTransform*>(bg->transform())->rect();
    // The larger factor is used for both sides: 1024 * 2.109375 = 2160 and 512 * 2.109375 = 1080.
    // With 1.875 the height would be 960 and leave part of the canvas uncovered.
    EXPECT_EQ(r.width, 2160);
    EXPECT_EQ(r.height, 1080);
    // The assigned object receives the same cover factor as its scale, with z kept at 1.
    EXPECT_EQ(target->localScale(), (Engine::Vector3{2.109375f, 2.109375f, 1}));
}

TEST_F(FittingTest, ANestedCanvasSortsAboveTheNearestCanvasAboveIt)
{
    Engine::GameObject* root = Rect("Root", nullptr);
    root->AddComponent<Engine::Canvas>()->SetSortingOrder(30);
    // Has no canvas of its own, so the search for a parent canvas has to go past it to Root.
    Engine::GameObject* middle = Rect("Middle", root);
    Engine::GameObject* nested = Rect("Nested", middle);
    auto* nestedCanvas = nested->AddComponent<Engine::Canvas>();
    nested->AddComponent<CanvasAdapter>();
    auto* onRoot = root->AddComponent<CanvasAdapter>();
    Engine::GameObject* bare = Rect("Bare", root);
    auto* withoutCanvas = bare->AddComponent<CanvasAdapter>();
    root->SetActive(true);
    middle->SetActive(true);
    nested->SetActive(true);
    bare->SetActive(true);
    Frames(1);
    EXPECT_TRUE(nestedCanvas->overrideSorting());
    // The order is that of the canvas above plus 10: 30 + 10 = 40. It takes effect because
    // overrideSorting is switched on too.
    EXPECT_EQ(nestedCanvas->sortingOrder(), 40);
    EXPECT_EQ(root->GetComponent<Engine::Canvas>()->sortingOrder(), 30);  // a root changes nothing
    EXPECT_FALSE(root->GetComponent<Engine::Canvas>()->overrideSorting());
    EXPECT_TRUE(onRoot->enabled());
    // The test never disables this adapter; it switches itself off when its object has no canvas.
    EXPECT_FALSE(withoutCanvas->enabled());
}

TEST_F(FittingTest, ThePortraitMaskUndoesItsParentsScaleOnlyWhenAsked)
{
    Engine::GameObject* main = Rect("Main", nullptr);
    main->transform()->SetLocalScale({0.5f, 0.5f, 1});
    Engine::GameObject* mask = Rect("Mask", main);
    // The helper's object stays inactive throughout; the test calls its methods directly.
    auto* helper = Rect("Helper", nullptr)->AddComponent<KTOV_Lumen::Slot::UIPortraitHelper>();
    helper->SetFullScreenMask(dynamic_cast<Engine::RectTransform*>(mask->transform()));
    helper->SetMain(dynamic_cast<Engine::RectTransform*>(main->transform()));

    helper->ApplyPortraitMode();
    EXPECT_EQ(mask->transform()->localScale(), (Engine::Vector3{1, 1, 1}));  // off: nothing
    helper->SetNeedMinifyInPortraitMode(true);
    helper->ApplyPortraitMode();
    // The inverse of the parent's scale, 1 / 0.5 = 2, so that the two cancel out.
    EXPECT_EQ(mask->transform()->localScale(), (Engine::Vector3{2, 2, 1}));
    helper->ApplyDefault();
    EXPECT_EQ(mask->transform()->localScale(), (Engine::Vector3{1, 1, 1}));
    // A zero on x has no inverse. The mask is first set to 3, a value no step here would produce,
    // and must keep it on both axes, although y alone could have been undone to 2.
    main->transform()->SetLocalScale({0, 0.5f, 1});
    mask->transform()->SetLocalScale({3, 3, 1});
    helper->ApplyPortraitMode();
    EXPECT_EQ(mask->transform()->localScale(), (Engine::Vector3{3, 3, 1}));
}

}  // namespace UiTesting
