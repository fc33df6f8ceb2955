// SlotBoardConfig: one reel board of a slot machine: its symbols, reels, reel groups, hold reels,
// layer anchors and the numbers of the spin, stop, damping, bounce and free-fall motion.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/ui/HoldReelConfig.h"
#include "kestrel/ui/SlotConfigEnums.h"
#include "kestrel/ui/SlotEffectConfigs.h"
#include "kestrel/ui/SlotReelConfig.h"
#include "kestrel/ui/SlotReelConfigContainer.h"
#include "kestrel/ui/Symbol.h"

namespace KTOV_Lumen::Slot
{

// Plain record: reels that stop together, with the group's stop timing.
class SlotReelGroupConfig
{
public:
    // Declares only the data fields, so that SlotBoardConfig::Describe can use it for the elements
    // of ReelGroupConfigs, while Describe below reuses it for the script class. A new data member
    // must be added here to reach either of them.
    template <class D>
    static void Fields(D& d)
    {
        d.Field("ReelConfigs", &SlotReelGroupConfig::ReelConfigs)
            .Field("StoppingNextReelGroupDelay", &SlotReelGroupConfig::StoppingNextReelGroupDelay)
            .Field("StoppingNextReelGroupDelayPredict",
                   &SlotReelGroupConfig::StoppingNextReelGroupDelayPredict)
            .Field("RotateTimeWhenStopping", &SlotReelGroupConfig::RotateTimeWhenStopping);
    }
    // Adds to the data fields what a script needs to build a group itself: a constructor without
    // arguments and AddReelConfig.
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>().Method("AddReelConfig", &SlotReelGroupConfig::AddReelConfig);
    }

    // Holds refs to reels, not copies of their settings, in the order in which they were added.
    std::vector<::Engine::Ref<SlotReelConfig>> ReelConfigs;
    float StoppingNextReelGroupDelay = 0;
    float StoppingNextReelGroupDelayPredict = 0;
    float RotateTimeWhenStopping = 0;

    // Appends without looking at the list, so passing the same reel twice gives two entries.
    void AddReelConfig(SlotReelConfig* reelConfig) { ReelConfigs.emplace_back(reelConfig); }
};

// Holds data only: the slot scripts run the motion from it. The "Units" settings are in multiples
// of UnitSize; their plain twins are not derived from them here. Main thread only.
class SlotBoardConfig : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        // The strings below are the keys by which scene data and scripts reach the members.
        // Renaming a C++ member while keeping its string leaves stored data readable; changing the
        // string does not. A member without a line here is reachable from C++ only.
        d.template Base<::Engine::ScriptBehaviour>();
        // The elements are held by value, so the lambda hands each element's declarer to
        // Symbol::Fields. ReelGroupConfigs and the two effect config lists work the same way,
        // while lists of refs or plain values need no such callback.
        d.Field("Symbols", &SlotBoardConfig::Symbols, [](auto& r) { Symbol::Fields(r); })
            .Field("SymbolTypeDisplayPriorities", &SlotBoardConfig::SymbolTypeDisplayPriorities)
            .Field("EnableSortingSymbols", &SlotBoardConfig::EnableSortingSymbols)
            .Field("HoldingSymbolTypes", &SlotBoardConfig::HoldingSymbolTypes)
            .Field("EnableHoldingReels", &SlotBoardConfig::EnableHoldingReels)
            .Field("SymbolSizeScaleBase", &SlotBoardConfig::SymbolSizeScaleBase)
            .Field("MaskColor", &SlotBoardConfig::MaskColor)
            .Field("Parent", &SlotBoardConfig::Parent)
            .Field("WinLineDuration", &SlotBoardConfig::WinLineDuration)
            .Field("AutoSpinDefaultDelay", &SlotBoardConfig::AutoSpinDefaultDelay)
            .Field("EnableHoldSymbol", &SlotBoardConfig::EnableHoldSymbol)
            .Field("Enable3D", &SlotBoardConfig::Enable3D)
            .Field("HoldSymbolParent", &SlotBoardConfig::HoldSymbolParent)
            .Field("HoldReelConfigs", &SlotBoardConfig::HoldReelConfigs)
            .Field("PayLine", &SlotBoardConfig::PayLine)
            .Field("ChildBoardConfigList", &SlotBoardConfig::ChildBoardConfigList)
            .Field("ReelConfigs", &SlotBoardConfig::ReelConfigs)
            .Field("RowCount", &SlotBoardConfig::RowCount)
            .Field("ColumnCount", &SlotBoardConfig::ColumnCount)
            .Field("RuntimeSymbolsParent", &SlotBoardConfig::RuntimeSymbolsParent)
            .Field("EnableRuntimeReparent", &SlotBoardConfig::EnableRuntimeReparent)
            .Field("ReelGroupConfigs", &SlotBoardConfig::ReelGroupConfigs,
                   [](auto& r) { SlotReelGroupConfig::Fields(r); })
            .Field("RotateTimeWhenStoppingList", &SlotBoardConfig::RotateTimeWhenStoppingList)
            .Field("StoppingNextReelGroupDelayList", &SlotBoardConfig::StoppingNextReelGroupDelayList)
            .Field("StoppingNextReelGroupDelayPredictList",
                   &SlotBoardConfig::StoppingNextReelGroupDelayPredictList)
            .Field("GroupSize", &SlotBoardConfig::GroupSize)
            .Field("ReelGroupsEnabled", &SlotBoardConfig::ReelGroupsEnabled)
            .Field("RefreshStripIndexEnabled", &SlotBoardConfig::RefreshStripIndexEnabled)
            .Field("RefreshStripIndexSymbolIDList", &SlotBoardConfig::RefreshStripIndexSymbolIDList)
            .Field("StoppingFirstActiveReelDelayNormal", &SlotBoardConfig::StoppingFirstActiveReelDelayNormal)
            .Field("StoppingFirstActiveReelDelayPredict",
                   &SlotBoardConfig::StoppingFirstActiveReelDelayPredict)
            .Field("SymbolGenerationStrategy", &SlotBoardConfig::SymbolGenerationStrategy)
            .Field("FreeFallMode", &SlotBoardConfig::FreeFallMode)
            .Field("MixMode", &SlotBoardConfig::MixMode)
            .Field("SlotReelConfigContainers", &SlotBoardConfig::SlotReelConfigContainers)
            .Field("MinimumSpinDuration", &SlotBoardConfig::MinimumSpinDuration)
            .Field("DampingHeight", &SlotBoardConfig::DampingHeight)
            .Field("DampingSpeedReduce", &SlotBoardConfig::DampingSpeedReduce)
            .Field("DampingSpeed", &SlotBoardConfig::DampingSpeed)
            .Field("DampingAddSpeed", &SlotBoardConfig::DampingAddSpeed)
            .Field("BouncingSpeed", &SlotBoardConfig::BouncingSpeed)
            .Field("BouncingAddSpeed", &SlotBoardConfig::BouncingAddSpeed)
            .Field("BouncingAccelerationReduce", &SlotBoardConfig::BouncingAccelerationReduce)
            .Field("CollectDampingHeight", &SlotBoardConfig::CollectDampingHeight)
            .Field("CollectStartSpeed", &SlotBoardConfig::CollectStartSpeed)
            .Field("CollectMinSpeedBegin", &SlotBoardConfig::CollectMinSpeedBegin)
            .Field("CollectDampingSpeedReduce", &SlotBoardConfig::CollectDampingSpeedReduce)
            .Field("CollectDampingSpeed", &SlotBoardConfig::CollectDampingSpeed)
            .Field("CollectDampingAddSpeed", &SlotBoardConfig::CollectDampingAddSpeed)
            .Field("CollectDampingAccelerationReduce", &SlotBoardConfig::CollectDampingAccelerationReduce)
            .Field("CollectBouncingSpeed", &SlotBoardConfig::CollectBouncingSpeed)
            .Field("CollectBouncingAddSpeed", &SlotBoardConfig::CollectBouncingAddSpeed)
            .Field("CollectBouncingAccelerationReduce", &SlotBoardConfig::CollectBouncingAccelerationReduce)
            .Field("FeatureDampingHeight", &SlotBoardConfig::FeatureDampingHeight)
            .Field("FeatureStartSpeed", &SlotBoardConfig::FeatureStartSpeed)
            .Field("FeatureMinSpeedBegin", &SlotBoardConfig::FeatureMinSpeedBegin)
            .Field("FeatureDampingSpeedReduce", &SlotBoardConfig::FeatureDampingSpeedReduce)
            .Field("FeatureDampingSpeed", &SlotBoardConfig::FeatureDampingSpeed)
            .Field("FeatureDampingAddSpeed", &SlotBoardConfig::FeatureDampingAddSpeed)
            .Field("FeatureDampingAccelerationReduce", &SlotBoardConfig::FeatureDampingAccelerationReduce)
            .Field("FeatureBouncingSpeed", &SlotBoardConfig::FeatureBouncingSpeed)
            .Field("FeatureBouncingAddSpeed", &SlotBoardConfig::FeatureBouncingAddSpeed)
            .Field("FeatureBouncingAccelerationReduce", &SlotBoardConfig::FeatureBouncingAccelerationReduce)
            .Field("DampingHeightFast", &SlotBoardConfig::DampingHeightFast)
            .Field("DampingHeightFastUnits", &SlotBoardConfig::DampingHeightFastUnits)
            .Field("DampingSpeedFast", &SlotBoardConfig::DampingSpeedFast)
            .Field("DampingSpeedFastUnits", &SlotBoardConfig::DampingSpeedFastUnits)
            .Field("BouncingSpeedFast", &SlotBoardConfig::BouncingSpeedFast)
            .Field("BouncingSpeedFastUnits", &SlotBoardConfig::BouncingSpeedFastUnits)
            .Field("Acceleration", &SlotBoardConfig::Acceleration)
            .Field("AccelerationUnits", &SlotBoardConfig::AccelerationUnits)
            .Field("SpeedMax", &SlotBoardConfig::SpeedMax)
            .Field("SpeedMaxUnits", &SlotBoardConfig::SpeedMaxUnits)
            .Field("SpeedBegin", &SlotBoardConfig::SpeedBegin)
            .Field("MinSpeedBegin", &SlotBoardConfig::MinSpeedBegin)
            .Field("MixSpeedBegin", &SlotBoardConfig::MixSpeedBegin)
            .Field("MixSpeedBeginUnits", &SlotBoardConfig::MixSpeedBeginUnits)
            .Field("BottomHoldTime", &SlotBoardConfig::BottomHoldTime)
            .Field("StartJumpTime", &SlotBoardConfig::StartJumpTime)
            .Field("StartJumpHeight", &SlotBoardConfig::StartJumpHeight)
            .Field("StartDelay", &SlotBoardConfig::StartDelay)
            .Field("StartDelayTime", &SlotBoardConfig::StartDelayTime)
            .Field("VagueSymbolOffset", &SlotBoardConfig::VagueSymbolOffset)
            .Field("UnitSize", &SlotBoardConfig::UnitSize)
            .Field("BigWildEffectConfigs", &SlotBoardConfig::BigWildEffectConfigs,
                   [](auto& r) { BigWildEffectConfig::Fields(r); })
            .Field("EnableBigWild", &SlotBoardConfig::EnableBigWild)
            .Field("SuperStackEffectConfigs", &SlotBoardConfig::SuperStackEffectConfigs,
                   [](auto& r) { SuperStackEffectConfig::Fields(r); })
            .Field("EnableSuperStack", &SlotBoardConfig::EnableSuperStack)
            .Field("LowerBoardLayerObj", &SlotBoardConfig::LowerBoardLayerObj)
            .Field("BoardFirstSiblingLayerObj", &SlotBoardConfig::BoardFirstSiblingLayerObj)
            .Field("BoardLastSiblingLayerObj", &SlotBoardConfig::BoardLastSiblingLayerObj)
            .Field("UpperBoardLayerObj", &SlotBoardConfig::UpperBoardLayerObj)
            .Field("AboveAllBoardLayerObj", &SlotBoardConfig::AboveAllBoardLayerObj)
            .Field("BoardFadeIn", &SlotBoardConfig::BoardFadeIn)
            .Field("BoardFadeOut", &SlotBoardConfig::BoardFadeOut)
            .Field("PreshowThreshold", &SlotBoardConfig::PreshowThreshold)
            .Field("EnablePreshow", &SlotBoardConfig::EnablePreshow)
            .Field("PauseMusicWhenPlayWinSound", &SlotBoardConfig::PauseMusicWhenPlayWinSound)
            .Method("FillSymbolsForHoldReel", &SlotBoardConfig::FillSymbolsForHoldReel)
            .Method("ShowDisplayPriorityList", &SlotBoardConfig::ShowDisplayPriorityList)
            .Method("ShowHoldingSymbolTypes", &SlotBoardConfig::ShowHoldingSymbolTypes)
            .Method("ShowHoldSymbol", &SlotBoardConfig::ShowHoldSymbol)
            .Method("ShowRuntimeSymbolsParent", &SlotBoardConfig::ShowRuntimeSymbolsParent)
            .Method("ShowReelGroups", &SlotBoardConfig::ShowReelGroups)
            .Method("ShowRefreshStripIndexEnabled", &SlotBoardConfig::ShowRefreshStripIndexEnabled)
            .Method("ShowBigWildEffectConfigs", &SlotBoardConfig::ShowBigWildEffectConfigs)
            .Method("ShowSuperStackConfigs", &SlotBoardConfig::ShowSuperStackConfigs)
            .Method("IsPreshowEnabled", &SlotBoardConfig::IsPreshowEnabled);
    }

    // Elements live inside the vector, so a pointer or reference to a symbol becomes invalid when
    // the vector reallocates. Code that keeps one must not add symbols in the meantime.
    std::vector<Symbol> Symbols;
    // The authoring view shows this list only while EnableSortingSymbols is on. Switching the flag
    // off hides the list but does not empty it.
    std::vector<SymbolType> SymbolTypeDisplayPriorities;
    bool EnableSortingSymbols = false;
    // Its visibility follows EnableHoldingReels, not the similarly named EnableHoldSymbol.
    std::vector<SymbolType> HoldingSymbolTypes;
    bool EnableHoldingReels = false;
    float SymbolSizeScaleBase = 1;
    ::Engine::Color MaskColor{0, 0, 0, 0};
    ::Engine::Ref<::Engine::GameObject> Parent;
    float WinLineDuration = 2;
    float AutoSpinDefaultDelay = 0.7f;
    // Independent of EnableHoldingReels: either flag can be on without the other, and each has its
    // own Show method.
    bool EnableHoldSymbol = false;
    bool Enable3D = false;
    ::Engine::Ref<::Engine::Transform> HoldSymbolParent;
    // FillSymbolsForHoldReel works on the reel it is given and neither searches this list nor adds
    // to it.
    std::vector<::Engine::Ref<HoldReelConfig>> HoldReelConfigs;
    std::string PayLine;
    // Refs to boards of this same class, so boards can form a tree. Code that walks it recursively
    // relies on the scene data having no cycle.
    std::vector<::Engine::Ref<SlotBoardConfig>> ChildBoardConfigList;
    std::vector<::Engine::Ref<SlotReelConfig>> ReelConfigs;
    // Neither this nor ColumnCount is computed from ReelConfigs here, so adding a reel to that
    // list leaves both counts as they were.
    int RowCount = 0;
    int ColumnCount = 0;
    ::Engine::Ref<::Engine::Transform> RuntimeSymbolsParent;
    // Governs whether RuntimeSymbolsParent is shown for editing. The ref keeps its value while the
    // flag is off, so a set parent does not mean that reparenting is enabled.
    bool EnableRuntimeReparent = false;
    // The groups are held by value but refer to their reels, so a reel listed both here and in
    // ReelConfigs is one object, and a change made through one list is seen through the other.
    std::vector<SlotReelGroupConfig> ReelGroupConfigs;
    // This list and the two after it carry the names of the timings in SlotReelGroupConfig, but
    // nothing here copies values between the two places. Their lengths are also independent of
    // each other and of the number of groups, so check the size before indexing.
    std::vector<float> RotateTimeWhenStoppingList;
    std::vector<float> StoppingNextReelGroupDelayList;
    std::vector<float> StoppingNextReelGroupDelayPredictList;
    // Starts at 0, so code that divides by it has to test it first.
    int GroupSize = 0;
    // Stored apart from the list it governs: ReelGroupConfigs may hold groups while this is false,
    // so test the flag rather than whether the list is empty.
    bool ReelGroupsEnabled = false;
    bool RefreshStripIndexEnabled = false;
    // Holds plain integer IDs, unlike SymbolTypeDisplayPriorities and HoldingSymbolTypes, which
    // hold SymbolType values; the lists are not interchangeable.
    std::vector<int> RefreshStripIndexSymbolIDList;
    float StoppingFirstActiveReelDelayNormal = 0;
    // Starts at 0.68 while its normal counterpart starts at 0, so a new board already tells the
    // two cases apart.
    float StoppingFirstActiveReelDelayPredict = 0.68f;
    // The start value is spelled out so that a new board uses FromStrips whatever number that
    // enumerator has.
    SlotReelSymbolGenerationStrategy SymbolGenerationStrategy = SlotReelSymbolGenerationStrategy::FromStrips;
    // Not tied to MixMode: all four combinations of the two flags can be stored, and neither
    // setting changes the other.
    bool FreeFallMode = false;
    bool MixMode = false;
    float MinimumSpinDuration = 0;
    // Begins the general damping and bouncing numbers. The Collect and Feature sets below repeat
    // most of them with values of their own, and no set falls back on another here: a Collect
    // value of 0 is 0, not the general number.
    float DampingHeight = 0;
    // The Collect and Feature counterparts start at 1 instead, so copying this value into them
    // changes their initial setting.
    float DampingSpeedReduce = 0.98f;
    float DampingSpeed = 500;
    float DampingAddSpeed = 0;
    float BouncingSpeed = 500;
    // Starts at 10, whereas the Collect and Feature versions start at 0.
    float BouncingAddSpeed = 10;
    float BouncingAccelerationReduce = 0;
    // This set also has a damping acceleration reduce, which the general set lacks; code that
    // picks a set at run time has to allow for that.
    float CollectDampingHeight = 24;
    float CollectStartSpeed = 1920;
    float CollectMinSpeedBegin = 500;
    float CollectDampingSpeedReduce = 1;
    float CollectDampingSpeed = 1920;
    float CollectDampingAddSpeed = 0;
    float CollectDampingAccelerationReduce = 500;
    float CollectBouncingSpeed = 1920;
    float CollectBouncingAddSpeed = 0;
    float CollectBouncingAccelerationReduce = 0;
    // Matches the Collect set field for field. The initial values differ in one place only:
    // FeatureMinSpeedBegin is 50 where CollectMinSpeedBegin is 500. A field added to one set needs
    // its partner in the other if they are to stay alike.
    float FeatureDampingHeight = 24;
    float FeatureStartSpeed = 1920;
    float FeatureMinSpeedBegin = 50;
    float FeatureDampingSpeedReduce = 1;
    float FeatureDampingSpeed = 1920;
    float FeatureDampingAddSpeed = 0;
    float FeatureDampingAccelerationReduce = 500;
    float FeatureBouncingSpeed = 1920;
    float FeatureBouncingAddSpeed = 0;
    float FeatureBouncingAccelerationReduce = 0;
    float DampingHeightFast = 0;
    // In multiples of UnitSize: 0.005 x 247 = 1.235, while the plain DampingHeightFast starts at
    // 0.
    float DampingHeightFastUnits = 0.005f;
    float DampingSpeedFast = 500;
    // With the initial UnitSize this comes to 6 x 247 = 1482, about three times the plain 500, so
    // the twins are not two spellings of one speed.
    float DampingSpeedFastUnits = 6;
    float BouncingSpeedFast = 500;
    // 2 x 247 = 494, close to the plain 500 but not equal to it.
    float BouncingSpeedFastUnits = 2;
    float Acceleration = 3000;
    // 45 x 247 = 11115 against the plain 3000. Editing one twin leaves the other unchanged, so
    // code must know which of them it reads.
    float AccelerationUnits = 45;
    float SpeedMax = 2000;
    // 18 x 247 = 4446 against the plain 2000.
    float SpeedMaxUnits = 18;
    // Starts equal to SpeedMax but is not linked to it, so raising SpeedMax alone opens a gap
    // between them. This field and MinSpeedBegin have no Units twin.
    float SpeedBegin = 2000;
    float MinSpeedBegin = 100;
    float MixSpeedBegin = 2000;
    // 0 gives 0 for any UnitSize, while the plain MixSpeedBegin starts at 2000, so the twins
    // cannot be swapped without setting this first.
    float MixSpeedBeginUnits = 0;
    // One sixtieth, about 0.0167. The float literals matter: 1 / 60 in integers would give 0.
    float BottomHoldTime = 1.0f / 60.0f;
    float StartJumpTime = 0.2f;
    // An integer, unlike the float heights above, so a fraction assigned from C++ is cut off: 20.5
    // becomes 20. VagueSymbolOffset behaves the same way.
    int StartJumpHeight = 20;
    // The switch is separate from the amount: StartDelayTime already holds 0.1 while this is
    // false, so a nonzero time does not mean that the delay is on.
    bool StartDelay = false;
    float StartDelayTime = 0.1f;
    int VagueSymbolOffset = 100;
    // The scale of the Units settings. Changing it from 247 to 200 takes SpeedMaxUnits from 4446
    // to 3600, while SpeedMax stays at 2000. Set it before working out any product from those
    // settings.
    float UnitSize = 247;
    // Held by value and kept while EnableBigWild is off; the flag only decides whether the
    // authoring view shows the list. SuperStackEffectConfigs and EnableSuperStack are paired in
    // the same way.
    std::vector<BigWildEffectConfig> BigWildEffectConfigs;
    bool EnableBigWild = false;
    std::vector<SuperStackEffectConfig> SuperStackEffectConfigs;
    bool EnableSuperStack = false;
    ::Engine::Ref<::Engine::GameObject> LowerBoardLayerObj;
    ::Engine::Ref<::Engine::GameObject> BoardFirstSiblingLayerObj;
    ::Engine::Ref<::Engine::GameObject> BoardLastSiblingLayerObj;
    ::Engine::Ref<::Engine::GameObject> UpperBoardLayerObj;
    ::Engine::Ref<::Engine::GameObject> AboveAllBoardLayerObj;
    // Fading in and fading out are set separately, so a board can have one without the other.
    bool BoardFadeIn = false;
    bool BoardFadeOut = false;
    // Holds 3 even while EnablePreshow is false, and IsPreshowEnabled looks at the flag alone, so
    // ask it before using the threshold.
    float PreshowThreshold = 3;
    bool EnablePreshow = false;
    // The only flag of the board that starts true; a board that should keep its music has to
    // switch it off explicitly.
    bool PauseMusicWhenPlayWinSound = true;

    // HoldReelConfig::Init with the hold reel's child count; false (with an error entry) only
    // for a missing reel.
    bool FillSymbolsForHoldReel(HoldReelConfig* reelConfig, int id);

    // When the authoring view shows the settings each flag governs.
    bool ShowDisplayPriorityList() const { return EnableSortingSymbols; }
    bool ShowHoldingSymbolTypes() const { return EnableHoldingReels; }
    bool ShowHoldSymbol() const { return EnableHoldSymbol; }
    bool ShowRuntimeSymbolsParent() const { return EnableRuntimeReparent; }
    bool ShowReelGroups() const { return ReelGroupsEnabled; }
    bool ShowRefreshStripIndexEnabled() const { return RefreshStripIndexEnabled; }
    bool ShowBigWildEffectConfigs() const { return EnableBigWild; }
    bool ShowSuperStackConfigs() const { return EnableSuperStack; }
    bool IsPreshowEnabled() const { return EnablePreshow; }

    // Returns a reference to the board's own list, so nothing is copied, the caller cannot add or
    // remove entries, and the reference must not outlive the board.
    const std::vector<::Engine::Ref<SlotReelConfigContainer>>& GetSlotReelConfigContainers() const
    {
        return SlotReelConfigContainers;
    }

private:
    // Private, so outside C++ code reads it through the getter. Describe can still declare it,
    // because it takes the member pointer inside the class, and scene data and scripts reach the
    // list that way.
    std::vector<::Engine::Ref<SlotReelConfigContainer>> SlotReelConfigContainers;
};

}  // namespace KTOV_Lumen::Slot
