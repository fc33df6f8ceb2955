// The treasure chests and Lua through a real VM and the game utilities' export: Lua opens and
// closes the chests by broadcast and hears which chest was picked.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/game/GameUtilityLuaBindings.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/LuaManager.h"
#include "support/ShellTest.h"
#include "ui/ChestRig.h"

namespace
{

class TreasureChestLuaTest : public ShellTest::ShellFixture
{
};

TEST_F(TreasureChestLuaTest, LuaHearsThePickedChestAndHoldsTheOthersWhileOneOpens)
{
    Script::LuaEnv& vm = *LuaManager::Instance()->luaEnv;
    Script::LuaTypeRegistrar lua(vm);
    Engine::RegisterEngineTypes(lua);
    GameUtilityLuaBindings::Register(vm);
    // The view opens the picked chest at once and says when it is done.
    vm.DoString(R"(
        picked = {}
        SlotManager = {}
        function SlotManager:SendMessageAndParamToLuaView(name, value)
            picked[#picked + 1] = name .. ' ' .. math.type(value) .. ' ' .. value
            CS.GameUtility.SendMessageToCSteal('MSG_L2C_STEALSTATES_TRUE')
        end
        function opened() CS.GameUtility.SendMessageToCSteal('MSG_L2C_STEALSTATES_FALSE') end
    )");
    UiTesting::ChestRig rig({"Gold", "Silver", "Bronze"});
    Frames(1);

    UiTesting::ChestRig::Tap(player(), rig.ScreenPointOf(2));
    UiTesting::ChestRig::Tap(player(), rig.ScreenPointOf(0));
    vm.DoString("opened()");
    UiTesting::ChestRig::Tap(player(), rig.ScreenPointOf(0));
    vm.DoString("opened()");
    UiTesting::ChestRig::Tap(player(), rig.ScreenPointOf(2));

    EXPECT_EQ(vm.DoString("return table.concat(picked, ',')").at(0).As<std::string>(),
              "MSG_C2L_STEALINDEX integer 2,MSG_C2L_STEALINDEX integer 0");
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

}  // namespace
