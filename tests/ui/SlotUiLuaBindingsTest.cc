// The Lua exports of the launch bar and the skeletal-animation drivers, driven from Lua.
#include <gtest/gtest.h>

#include "engine/EngineTypes.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneTypeRegistrar.h"
#include "platform/PlatformTypes.h"
#include "platform/SkeletonGraphic.h"
#include "script/LuaEnv.h"
#include "script/LuaTypeRegistrar.h"
#include "support/EngineTest.h"
#include "ui/SlotProgressBar.h"
#include "ui/SpineController.h"
#include "ui/UiLuaTest.h"
#include "ui/UiTypes.h"

namespace
{

using SlotUiLuaBindingsTest = UiTesting::UiLuaTest;

TEST_F(SlotUiLuaBindingsTest, LuaDrivesTheBarAndHearsItFinish)
{
    auto* bar = Engine::GameObject::Create("Bar")->AddComponent<KTOV_Lumen::Slot::SlotProgressBar>();
    env.SetGlobal("bar", bar);
    env.DoString(R"(
        finished = 0
        bar.OnLoadingFinishedCallback = function() finished = finished + 1 end
        bar:ForceSetProgress(0.42, false)
        bar.IsLaunchLoading = true
    )");
    for (int frame = 0; frame < 9; ++frame)
    {
        player().Tick(0.016f);
    }
    EXPECT_EQ(Eval("return tostring(finished) .. ' ' .. bar.currentProgress .. ' ' .. bar.DisplayCoinsCount"),
              "1 45 42");
    EXPECT_EQ(Eval("return tostring(bar:IsLaunchLoadingFinished())"), "false");
    env.DoString("bar.launchLogoPlayEnd = true");
    EXPECT_EQ(Eval("return tostring(bar:IsLaunchLoadingFinished())"), "true");
}

TEST_F(SlotUiLuaBindingsTest, LuaPlaysSkeletalAnimationsAndReceivesTheirEvents)
{
    Engine::GameObject* go = Engine::GameObject::Create("Coin");
    auto* graphic = go->AddComponent<Platform::Spine::SkeletonGraphic>();
    auto data = std::make_shared<Platform::Spine::SkeletonData>();
    data->AddAnimation("idle", 1.5f, {{0.5f, "spark", 2.0f}});
    graphic->SetSkeletonData(data);
    env.SetGlobal("graphic", graphic);
    env.SetGlobal("spine", go->AddComponent<KTOV_Lumen::Slot::SpineController>());

    EXPECT_EQ(Eval("return tostring(graphic:PlaySpineAnimation('idle', true))"), "1.5");
    EXPECT_EQ(
        Eval(
            "return tostring(CS.KTOV_Lumen.Slot.SkeletonGraphicExtension.PlaySpineAnimation(graphic, 'idle', "
            "false))"),
        "1.5");
    env.DoString(R"(
        heard = ''
        spine:AddEventByAniName('idle', function(name, value) heard = heard .. name .. '=' .. value end)
        missing = spine:Play('walk', false)
        duration = spine:Play('idle', true)
    )");
    player().Tick(0.6f);
    EXPECT_EQ(Eval("return tostring(missing) .. ' ' .. tostring(duration) .. ' ' .. heard"),
              "-1.0 1.5 spark=2.0");
}

}  // namespace
