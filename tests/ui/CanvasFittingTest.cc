// Canvas scaler choice by screen shape, and the image that switches a companion with itself.
#include <gtest/gtest.h>

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/CanvasScaler.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/CanvasScalerAdapter.h"
#include "kestrel/ui/UIImageWrap.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"

namespace UiTesting
{

using KTOV_Lumen::Slot::CanvasScalerAdapter;
using KTOV_Lumen::Slot::UIImageWrap;

class CanvasFittingTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
    }
};

TEST_F(CanvasFittingTest, WideScreensMatchHeightOthersMatchWidth)
{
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
    adapter->RefreshCanvasScaler();
    EXPECT_EQ(go->GetComponent<Engine::CanvasScaler>(), nullptr);
}

TEST_F(CanvasFittingTest, TheCompanionFollowsTheImagesEnabledState)
{
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Glow", "active": false},
        {"name": "Icon", "components": [{"type": "UIImageWrap", "fields": {"syncEnableGO": "Glow",
                                                                            "m_Color": [1, 1, 1, 0.5]}}]}]})",
                                            "wrap.json");
    auto* wrap = Engine::GameObject::Find("Icon")->GetComponent<UIImageWrap>();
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
    wrap->SetEnabled(false);
    wrap->SetSyncEnableGO(other);  // takes this component's enabled flag at once
    EXPECT_FALSE(other->activeSelf());
    wrap->SetSyncEnableGO(nullptr);
    wrap->SetEnabled(true);
    EXPECT_FALSE(other->activeSelf());
}

}  // namespace UiTesting
