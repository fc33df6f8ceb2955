// The Lua exports of the launch bar and the skeletal-animation drivers, driven from Lua.
#include <gtest/gtest.h>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/ShellTypes.h"
#include "kestrel/ui/ProgressBar.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "kestrel/ui/SpineController.h"
#include "kestrel/ui/UIFormattedInteger.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"
#include "ui/UiLuaTest.h"

namespace
{

using SlotUiLuaBindingsTest = UiTesting::UiLuaTest;

// The finish callback is a Lua closure that counts its calls, so the expected 1 shows that it ran
// and did not repeat over the nine frames. The bar's own end of loading and the launch check are
// separate: the callback has already run while IsLaunchLoadingFinished still answers false, until
// launchLogoPlayEnd is set as well.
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
    // Numbers joined with '..' show their Lua subtype: 45 and 42 without ".0" mean that both
    // properties reach Lua as integers, not floats.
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
    // One event at 0.5 s carrying 2.0, inside an animation of 1.5 s. The length comes back from
    // the plays below, the event reaches the Lua callback.
    data->AddAnimation("idle", 1.5f, {{0.5f, "spark", 2.0f}});
    graphic->SetSkeletonData(data);
    env.SetGlobal("graphic", graphic);
    env.SetGlobal("spine", go->AddComponent<KTOV_Lumen::Slot::SpineController>());

    // The extension is reachable in two ways, as a method of the graphic and as a static function
    // under CS that takes the graphic first. Both must return the same duration.
    EXPECT_EQ(Eval("return tostring(graphic:PlaySpineAnimation('idle', true))"), "1.5");
    EXPECT_EQ(
        Eval(
            "return tostring(CS.KTOV_Lumen.Slot.SkeletonGraphicExtension.PlaySpineAnimation(graphic, 'idle', "
            "false))"),
        "1.5");
    // The callback is registered before Play, because a play that starts without one reports no
    // events. The missing name comes back as -1 and does not raise a Lua error.
    env.DoString(R"(
        heard = ''
        spine:AddEventByAniName('idle', function(name, value) heard = heard .. name .. '=' .. value end)
        missing = spine:Play('walk', false)
        duration = spine:Play('idle', true)
    )");
    // 0.6 s passes the event at 0.5 s once and stays short of the loop's end at 1.5 s, so heard
    // holds a single entry.
    player().Tick(0.6f);
    EXPECT_EQ(Eval("return tostring(missing) .. ' ' .. tostring(duration) .. ' ' .. heard"),
              "-1.0 1.5 spark=2.0");
}

TEST_F(SlotUiLuaBindingsTest, LuaRollsACoinTextToAThirtyDigitValue)
{
    Engine::GameObject* go = Engine::GameObject::Create("Coins");
    auto* label = go->AddComponent<Engine::Text>();
    env.SetGlobal("coins", go->AddComponent<KTOV_Lumen::Slot::UIFormattedInteger>());
    env.DoString(R"(
        finished = {}
        passed = {}
        coins.OnRollingFinishedAction = function(value) finished[#finished + 1] = value:ToString() end
        coins:RegisterValueCallback(5, function(index, trigger, shown) passed[#passed + 1] = index .. '@' .. trigger end)
        coins.m_CurrentNumberTimes = 1
        coins:SetNumber(7, false)
    )");
    // Stops as soon as the text shows 7. The limit of 120 frames, two seconds, keeps a roll that
    // never arrives from hanging the test.
    for (int frame = 0; frame < 120 && label->text() != "7"; ++frame)
    {
        player().Tick(1.0f / 60);
    }
    // Thirty digits exceed a 64-bit integer, which ends at 19, and a Lua float would round them,
    // so the value travels as a string. Status is read before any frame runs, while the roll is
    // still under way.
    env.DoString(R"(
        coins.FormatString = '{0} coins'
        coins:SetStringNumber('123456789012345678901234567890', false)
        rolling = coins.Status == CS.KTOV_Lumen.Slot.UIFormattedIntegerStatus.Changing
    )");
    for (int frame = 0; frame < 120; ++frame)
    {
        player().Tick(1.0f / 60);
    }
    // The trigger at 5 is expected twice over the two rolls, with index 0 both times.
    EXPECT_EQ(Eval("return tostring(rolling) .. ' ' .. table.concat(finished, ' ') .. ' ' .. "
                   "table.concat(passed, ' ')"),
              "true 7 123456789012345678901234567890 0@5 0@5");
    EXPECT_EQ(label->text(), "123456789012345678901234567890 coins");
    EXPECT_EQ(Eval("return coins.CurrentNumber:ToString() .. ' ' .. coins.Number:ToString()"),
              "123456789012345678901234567890 123456789012345678901234567890");
    // A bad string raises an error that pcall can catch, and the component still takes a
    // BigInteger afterwards. sub(1, 0) cuts the message to nothing, so its wording is not fixed
    // here and the expected text ends in a space.
    EXPECT_EQ(Eval(R"(
        local ok, err = pcall(function() coins:SetStringNumber('12x', true) end)
        coins:SetNumber(CS.BigInteger.Parse('-42'), true)
        return tostring(ok) .. ' ' .. coins.Number:ToString() .. ' ' .. tostring(err):sub(1, 0))"),
              "false -42 ");
}

TEST_F(SlotUiLuaBindingsTest, LuaEasesAProgressBar)
{
    Engine::GameObject* go = Engine::GameObject::Create("Bar");
    go->AddComponent<Engine::Slider>();
    env.SetGlobal("bar", go->AddComponent<KTOV_Lumen::Slot::ProgressBar>());
    // done starts at -1, a value that no progress takes, so it tells "not called yet" from a
    // finish at 0.
    env.DoString(R"(
        done = -1
        bar.OnFinish = function(p) done = p end
        bar.Speed = 1
        bar.Progress = 0.5
    )");
    Frames(1, 0.25f);
    EXPECT_EQ(Eval("return string.format('%.2f %.2f', bar.DisplayProgress, done)"), "0.25 -1.00");
    // At speed 1 this step alone could add 0.5 to the 0.25 already shown. The display stops at the
    // target 0.5 instead of 0.75, and OnFinish receives that target.
    Frames(1, 0.5f);
    EXPECT_EQ(Eval("return string.format('%.2f %.2f', bar.DisplayProgress, done)"), "0.50 0.50");
}

}  // namespace
