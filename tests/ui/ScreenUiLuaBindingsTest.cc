// The Lua exports of safe-area adaption and input blocking, driven from Lua.
#include <gtest/gtest.h>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/ui/AvoidClick.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionData.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"
#include "kestrel/ui/UIBlockPool.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"
#include "ui/UiLuaTest.h"

namespace
{

using ScreenUiLuaBindingsTest = UiTesting::UiLuaTest;

// Each of the three Lua calls changes the count and fires the callback once, so changes ends at 3.
// The default tag holds 1, tag 4 goes from 3 down to 2, and the total is 1 + 2 = 3.
TEST_F(ScreenUiLuaBindingsTest, LuaCountsClicksAwayAndHearsTheChanges)
{
    auto* avoid = Engine::GameObject::Create("AvoidClick")->AddComponent<KTOV_Lumen::Slot::AvoidClick>();
    env.SetGlobal("avoid", avoid);
    env.DoString(R"(
        changes = 0
        avoid:SetOnChange(function() changes = changes + 1 end)
        avoid:Increase(CS.KTOV_Lumen.Slot.AvoidClick.DefaultTag)
        avoid:Set(4, 3)
        avoid:Decrease(4)
    )");
    EXPECT_EQ(Eval("return avoid.Count .. ' ' .. avoid:GetCount(4) .. ' ' .. changes"), "3 2 3");
    EXPECT_EQ(avoid->Count(), 3);
}

TEST_F(ScreenUiLuaBindingsTest, LuaRefreshesTheSafeAreaAndResetsCapturedAnchors)
{
    // The view starts stretched from 0 to 1, so whatever the anchors read later comes from the
    // borders alone. The entry names its rect by object name, here the object that also carries
    // the component.
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Boot", "components": [{"type": "ScreenSafeAreaAdaptionManager"}]},
        {"name": "View", "components": [
            {"type": "RectTransform", "fields": {"m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1]}},
            {"type": "ScreenSafeAreaAdaptionData", "fields": {"m_DataEntries": [
                {"RectTransform": "View", "LeftMode": 1, "RightMode": 1}]}}]}]})",
                                            "first.json");
    auto* rect = Engine::GameObject::Find("View")->GetComponent<Engine::RectTransform>();
    env.SetGlobal(
        "view",
        Engine::GameObject::Find("View")->GetComponent<KTOV_Lumen::Slot::ScreenSafeAreaAdaptionData>());
    // The callback is added before RefreshConfig, so that one refresh is counted. GetEntry hands
    // Lua the component's own entry: setting CachedAnchorMax to nil there changes what the next
    // refresh does. An index past the last entry gives nil rather than an error.
    env.DoString(R"(
        local Slot = CS.KTOV_Lumen.Slot
        local manager = Slot.ScreenSafeAreaAdaptionManager.Instance
        refreshed = 0
        manager:AddOnRefresh(function() refreshed = refreshed + 1 end)
        local config = Slot.ScreenSafeAreaAdaptionConfig()
        config.Name = "lua"
        config.LandscapeLeftBorder = CS.Engine.Vector4(0.1, 0.2, 0, 0)
        manager:RefreshConfig(config)
        local entry = view:GetEntry(0)
        captured = entry.CachedAnchorMax.x
        entry.CachedAnchorMax = nil
        missing = tostring(view:GetEntry(1))
    )");
    // The left border adds to the minimum, 0 + 0.1, and the right border takes from the maximum, 1
    // - 0.2 = 0.8.
    EXPECT_NEAR(rect->anchorMin().x, 0.1f, 1e-6f);
    EXPECT_NEAR(rect->anchorMax().x, 0.8f, 1e-6f);
    // The captured maximum is 1.0, the value before adaption, which shows that the capture comes
    // before the borders are applied.
    EXPECT_EQ(Eval("return refreshed .. ' ' .. captured .. ' ' .. missing .. ' ' .. view:GetEntryCount()"),
              "1 1.0 nil 1");

    // The cleared anchor is captured anew from the adapted rect: borders now add to it.
    env.DoString("CS.KTOV_Lumen.Slot.ScreenSafeAreaAdaptionManager.Instance:Refresh()");
    // With no stored maximum, the refresh takes the present 0.8 as its base and subtracts the
    // border again: 0.8 - 0.2 = 0.6.
    EXPECT_NEAR(rect->anchorMax().x, 0.6f, 1e-6f);
    EXPECT_NEAR(rect->anchorMin().x, 0.1f, 1e-6f);  // the kept minimum anchor restores first
}

TEST_F(ScreenUiLuaBindingsTest, LuaBorrowsABlockUnderItsScreen)
{
    // The pool, its template and the borrowing screen are separate objects. The single entry has
    // Key 0 and makes one block ahead of use, and it is this entry that serves the FullScreen
    // request below.
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "PoolRoot", "components": [{"type": "RectTransform"}]},
        {"name": "Template", "components": [{"type": "RectTransform"}]},
        {"name": "Screen", "components": [{"type": "RectTransform"}]},
        {"name": "Pools", "components": [{"type": "UIBlockPool", "fields": {"_blockerDict": [
            {"Key": 0, "_blockTemplate": "Template", "_blockPreInsCount": 1, "_blockPoolRoot": "PoolRoot"}]}}]}]})",
                                            "pools.json");
    env.SetGlobal("pools", Engine::GameObject::Find("Pools")->GetComponent<KTOV_Lumen::Slot::UIBlockPool>());
    env.SetGlobal("screen", Engine::GameObject::Find("Screen")->GetComponent<Engine::RectTransform>());
    // The key returned by the pop is what identifies the block on the way back, so Lua must keep
    // it until the push. The first key is 0, a valid key and not a failure, and the push answers
    // true for it.
    EXPECT_EQ(Eval(R"(
        local FullScreen = CS.KTOV_Lumen.Slot.BlockerType.FullScreen
        local key = pools:PopScreenUIBlock(FullScreen, screen.transform)
        return key .. ' ' .. tostring(pools:PushScreenUIBlock(FullScreen, key))
    )"),
              "0 true");
}

}  // namespace
