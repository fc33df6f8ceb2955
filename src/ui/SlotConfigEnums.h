// SlotConfigEnums: the kinds and layers that slot machine templates store by value.
#pragma once

#include <cstdint>

namespace KTOV_Lumen::Slot
{

// Templates store these as their 32-bit values, so a value never changes once given; several
// enumerations list their members out of value order.

enum class SymbolType : int32_t
{
    Normal = 0,
    Wild = 1,
    Scatter = 2,
    Bonus = 3,
    Jackpot = 4,
};

enum class SymbolEffectType : int32_t
{
    LowAnimation = 0,
    HighAnimation = 1,
    WinLine = 2,
    BlinkAnimation = 3,
    FeatureAnimation = 4,
    TriggerAnimation = 5,
};

enum class JackpotType : int32_t
{
    None = 0,
    Normal = 1,
    Number = 2,
    Mini = 3,
    Minor = 4,
    Major = 5,
    Grand = 6,
    Super = 7,
};

enum class EffectType : int32_t
{
    Spine = 0,  // a UI skeleton
    Particle = 1,
    Template = 2,           // a plain template object
    SkeletonAnimation = 3,  // a world-space skeleton
};

enum class SlotReelSymbolGenerationStrategy : int32_t
{
    FromStrips = 0,
    RandomSingleStrip = 1,
    RandomSymbols = 2,
};

enum class PopUpUIType : int32_t
{
    Confirm = 0,
    Tip = 1,
};

enum class CelebrationDurationType : int32_t
{
    Small = 0,
    Mid = 1,
    Big = 2,
    Grand = 3,
    Super = 4,
};

enum class UILayer : int32_t
{
    BackgroundLayer = 0,
    NormalLayer = 1,
    PopViewLayer = 2,
    TipViewLayer = 3,
    TopViewLayer = 4,
    MachineFooterLayer = 11,
    MachineLowerUILowerLayer = 12,
    MachineLowerUIUpperLayer = 13,
    MachineHeaderLayer = 14,
    MachineUpperUILowerLayer = 15,
    MachineUpperUIUpperLayer = 16,
};

// The values shared with UILayer name the same layers; 5 to 10 and 17 are relative to the board
// (its parent and the board's layer anchors).
enum class EffectLayer : int32_t
{
    BackgroundLayer = 0,
    MachineFooterLayer = 11,
    MachineLowerUILowerLayer = 12,
    MachineLowerUIUpperLayer = 13,
    MachineHeaderLayer = 14,
    MachineUpperUILowerLayer = 15,
    MachineUpperUIUpperLayer = 16,
    NormalLayer = 1,
    PopViewLayer = 2,
    TipViewLayer = 3,
    TopViewLayer = 4,
    ParentLayer = 5,
    ParentLayerFirstSibling = 10,
    LowerBoardLayer = 6,
    BoardFirstSiblingLayer = 7,
    BoardLastSiblingLayer = 8,
    UpperBoardLayer = 9,
    AboveAllBoardLayer = 17,
};

}  // namespace KTOV_Lumen::Slot
