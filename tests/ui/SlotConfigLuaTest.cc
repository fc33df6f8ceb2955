// The slot configuration read and written from Lua through a real VM.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/SlotConfigTypes.h"
#include "ui/UiLuaTest.h"

namespace UiTesting
{

using Engine::GameObject;
using namespace KTOV_Lumen::Slot;

// Objects made in C++ are handed to the VM as globals, changed by Lua chunks, and then checked
// twice: through the string that each chunk returns and through the C++ fields.
TEST_F(UiLuaTest, LuaReadsAndWritesABoardAndBuildsAReel)
{
    GameObject* go = GameObject::Create("Board");
    auto* board = go->AddComponent<SlotBoardConfig>();
    GameObject* reelObject = GameObject::Create("Reel_0_0");
    auto* reel = reelObject->AddComponent<SlotReelConfig>();
    // Three symbols 80 high sit at y = 0, -80 and -160, so the pitch captured later is 80. In free
    // fall the drop-in stack is based on the last symbol: the first drop-in y is -160 + 80 = -80,
    // which the second chunk reads as drop[1].y.
    for (int i = 0; i < 3; ++i)
    {
        GameObject* symbol = GameObject::Create("S" + std::to_string(i));
        auto* rect = symbol->AddComponent<Engine::RectTransform>();
        rect->SetParent(reelObject->transform(), false);
        rect->SetSizeDelta({100, 80});
        rect->SetLocalPosition({0, -80.0f * static_cast<float>(i), 0});
    }
    env.SetGlobal("board", board);
    env.SetGlobal("reel", reel);

    // Floats widen to Lua doubles, so the stored 0.7f prints as 0.69999998807907, while 2.0 and
    // 0.25 are exact. Enum values come out as plain integers (6, 10, 14). The list is read back
    // from the board after the write, so #times and times[2] test both directions.
    EXPECT_EQ(Eval(R"(
        local Slot = CS.KTOV_Lumen.Slot
        board.UnitSize = 200
        board.RotateTimeWhenStoppingList = {0.5, 0.25}
        board.HoldingSymbolTypes = {Slot.SymbolType.Wild, Slot.SymbolType.Jackpot}
        board.SymbolGenerationStrategy = Slot.SlotReelSymbolGenerationStrategy.RandomSymbols
        board.ReelGroupsEnabled = true
        board.MaskColor = CS.Engine.Color(0, 0, 0, 0.5)
        local times = board.RotateTimeWhenStoppingList
        return table.concat({board.WinLineDuration, board.AutoSpinDefaultDelay, #times, times[2],
            tostring(board:ShowReelGroups()), tostring(board:IsPreshowEnabled()),
            Slot.EffectLayer.LowerBoardLayer, Slot.EffectLayer.ParentLayerFirstSibling,
            Slot.UILayer.MachineHeaderLayer, board.PayLine == '' and 'empty' or board.PayLine}, ' ')
    )"),
              "2.0 0.69999998807907 2 0.25 true false 6 10 14 empty");
    EXPECT_EQ(board->UnitSize, 200);
    EXPECT_EQ(board->HoldingSymbolTypes, (std::vector<SymbolType>{SymbolType::Wild, SymbolType::Jackpot}));
    EXPECT_EQ(board->SymbolGenerationStrategy, SlotReelSymbolGenerationStrategy::RandomSymbols);
    // 0.5 has an exact float form, so plain equality holds after the trip through a Lua double.
    EXPECT_EQ(board->MaskColor.a, 0.5f);

    // The capture from Lua, read back as Lua sequences of vectors; a bad list is refused whole.
    EXPECT_EQ(Eval(R"(
        reel.FreeFallMode = true
        reel.UnitSize = 100
        local built = CS.KTOV_Lumen.Slot.SlotConfigTools.FillSymbolsForReel(reel, 4)
        local drop = reel.FreeFallLocalPositions
        local ok = pcall(function() reel.SymbolLocalPositions = {CS.Engine.Vector3(1, 1, 1), 3} end)
        return table.concat({tostring(built), reel.ID, reel.SymbolSizePlusMargin, #drop, drop[1].y,
            reel.SymbolLocalPositions[3].y, tostring(ok), tostring(reel:IsFreeFall()),
            tostring(reel:IsNormal())}, ' ')
    )"),
              "true 4 80.0 3 -80.0 -160.0 false true false");
    EXPECT_EQ(reel->Symbols.size(), 3u);
}

TEST_F(UiLuaTest, LuaCopiesEffectsDeeplyAndSharesTheirTemplates)
{
    GameObject* templateObject = GameObject::Create("Coin");
    env.SetGlobal("coin", templateObject);
    // Nested records are read into a local, changed and assigned back. The expected string shows
    // the separation: the source keeps durations 2.0 and 3.0 while the copy holds 9.0 inside, and
    // InstanceCount stays 2 in the stack but is 7 in its copy. The template compares equal to coin
    // in both copies, because only the reference is carried over.
    EXPECT_EQ(Eval(R"(
        local Slot = CS.KTOV_Lumen.Slot
        local effect = Slot.EffectConfig()
        effect.Template = coin
        effect.Layer = Slot.EffectLayer.UpperBoardLayer
        local extra = effect.AdditionalEffect
        extra.Duration = 3
        effect.AdditionalEffect = extra
        local copy = effect:Copy()
        local inner = copy.AdditionalEffect
        inner.Duration = 9
        copy.AdditionalEffect = inner
        copy.Duration = 1

        local stack = Slot.SuperStackEffectConfig()
        stack.mainEffect = effect
        local stackCopy = stack:Copy()
        local main = stackCopy.mainEffect
        main.InstanceCount = 7
        stackCopy.mainEffect = main
        return table.concat({effect.Duration, effect.AdditionalEffect.Duration, copy.AdditionalEffect.Duration,
            copy.Layer, tostring(copy.Template == coin), stack.mainEffect.InstanceCount,
            stackCopy.mainEffect.InstanceCount, tostring(stackCopy.mainEffect.Template == coin),
            tostring(effect:ShowAdditionalEffect())}, ' ')
    )"),
              "2.0 3.0 9.0 9 true 2 7 true false");
}

}  // namespace UiTesting
