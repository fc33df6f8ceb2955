// SlotReelConfig: one reel of a slot board: its place, size, stop timing and the symbol objects
// and positions captured from its children when the board is built.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace KTOV_Lumen::Slot
{

// Holds data only; the slot scripts move the symbols. The "Units" settings are in multiples of
// UnitSize; Init turns them into pixels for free-fall and mixed reels. Main thread only.
class SlotReelConfig : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("FreeFallMode", &SlotReelConfig::FreeFallMode)
            .Field("MixMode", &SlotReelConfig::MixMode)
            .Field("ReverseEnabled", &SlotReelConfig::ReverseEnabled)
            .Field("ID", &SlotReelConfig::ID)
            .Field("RowIndex", &SlotReelConfig::RowIndex)
            .Field("ColumnIndex", &SlotReelConfig::ColumnIndex)
            .Field("GroupID", &SlotReelConfig::GroupID)
            .Field("ReelSize", &SlotReelConfig::ReelSize)
            .Field("ReelTopExtendingSize", &SlotReelConfig::ReelTopExtendingSize)
            .Field("ReelBottomExtendingSize", &SlotReelConfig::ReelBottomExtendingSize)
            .Field("StripIndexStart", &SlotReelConfig::StripIndexStart)
            .Field("Symbols", &SlotReelConfig::Symbols)
            .Field("SymbolLocalPositions", &SlotReelConfig::SymbolLocalPositions)
            .Field("SymbolLocalPositionsReverse", &SlotReelConfig::SymbolLocalPositionsReverse)
            .Field("RotateTimeWhenStoppingNormal", &SlotReelConfig::RotateTimeWhenStoppingNormal)
            .Field("StoppingNextReelDelayNormal", &SlotReelConfig::StoppingNextReelDelayNormal)
            .Field("StoppingNextReelDelayCollect", &SlotReelConfig::StoppingNextReelDelayCollect)
            .Field("StoppingNextReelDelayFeature", &SlotReelConfig::StoppingNextReelDelayFeature)
            .Field("StoppingNextReelDelayPredict", &SlotReelConfig::StoppingNextReelDelayPredict)
            .Field("StopOffset", &SlotReelConfig::StopOffset)
            .Field("SymbolSizePlusMargin", &SlotReelConfig::SymbolSizePlusMargin)
            .Field("FreeFallSpacing", &SlotReelConfig::FreeFallSpacing)
            .Field("FreeFallSpacingUnits", &SlotReelConfig::FreeFallSpacingUnits)
            .Field("FreeFallAcceleration", &SlotReelConfig::FreeFallAcceleration)
            .Field("FreeFallAccelerationUnits", &SlotReelConfig::FreeFallAccelerationUnits)
            .Field("FreeFallBouncingSpeed", &SlotReelConfig::FreeFallBouncingSpeed)
            .Field("FreeFallBouncingSpeedUnits", &SlotReelConfig::FreeFallBouncingSpeedUnits)
            .Field("FreeFallBouncingHeight", &SlotReelConfig::FreeFallBouncingHeight)
            .Field("FreeFallBouncingHeightUnits", &SlotReelConfig::FreeFallBouncingHeightUnits)
            .Field("UnitSize", &SlotReelConfig::UnitSize)
            .Field("FreeFallBouncingHoldTime", &SlotReelConfig::FreeFallBouncingHoldTime)
            .Field("FreeFallLocalPositions", &SlotReelConfig::FreeFallLocalPositions)
            .Method("Init", &SlotReelConfig::Init)
            .Method("RefreshSymbolsPos", &SlotReelConfig::RefreshSymbolsPos)
            .Method("IsFreeFall", &SlotReelConfig::IsFreeFall)
            .Method("IsNormal", &SlotReelConfig::IsNormal);
    }

    bool FreeFallMode = false;
    bool MixMode = false;
    bool ReverseEnabled = false;
    int ID = 0;
    int RowIndex = 0;
    int ColumnIndex = 0;
    int GroupID = 0;
    int ReelSize = 0;
    int ReelTopExtendingSize = 2;
    int ReelBottomExtendingSize = 1;
    int StripIndexStart = -1;
    std::vector<::Engine::Ref<::Engine::GameObject>> Symbols;
    std::vector<::Engine::Vector3> SymbolLocalPositions;
    std::vector<::Engine::Vector3> SymbolLocalPositionsReverse;
    float RotateTimeWhenStoppingNormal = 0;
    float StoppingNextReelDelayNormal = 0.2f;
    float StoppingNextReelDelayCollect = 1.5f;
    float StoppingNextReelDelayFeature = 3;
    float StoppingNextReelDelayPredict = 0;
    int StopOffset = -2;
    float SymbolSizePlusMargin = 0;
    float FreeFallSpacing = 30;
    float FreeFallSpacingUnits = 0.9f;
    float FreeFallAcceleration = 500;
    float FreeFallAccelerationUnits = 2;
    float FreeFallBouncingSpeed = 100;
    float FreeFallBouncingSpeedUnits = 2;
    float FreeFallBouncingHeight = 20;
    float FreeFallBouncingHeightUnits = 0.1f;
    float UnitSize = 186;
    float FreeFallBouncingHoldTime = 1.0f / 60.0f;
    std::vector<::Engine::Vector3> FreeFallLocalPositions;

    // Captures the first symbolsCount children as the reel's symbols with their positions, and
    // computes the symbol pitch, the reverse positions and, for free-fall and mixed reels, the
    // drop-in positions. Refuses (engine error log, false, nothing changed) a count outside the
    // children or under 2 (the pitch is read from the second symbol), a second symbol without
    // a rect, and a reverse or mixed reel whose base position is not among the captured ones.
    bool Init(int id, int symbolsCount);
    // Puts every captured symbol back at its captured position; destroyed ones are skipped.
    void RefreshSymbolsPos();
    bool IsFreeFall() const { return FreeFallMode || MixMode; }
    bool IsNormal() const { return !FreeFallMode; }
};

// Orders reels by ID, lowest first; a missing reel comes before every other.
class SlotReelConfigCompare
{
public:
    // Negative, zero or positive as x is before, level with or after y.
    static int Compare(const SlotReelConfig* x, const SlotReelConfig* y);
    bool operator()(const ::Engine::Ref<SlotReelConfig>& x, const ::Engine::Ref<SlotReelConfig>& y) const
    {
        return Compare(x.Get(), y.Get()) < 0;
    }
};

}  // namespace KTOV_Lumen::Slot
