// SlotConfigTypes: the slot machine, board, reel and symbol configuration types, for the UI
// library's registration entry.
#pragma once

#include "kestrel/ui/EffectConfig.h"
#include "kestrel/ui/FlowLightSequenceConfigCollection.h"
#include "kestrel/ui/HoldReelConfig.h"
#include "kestrel/ui/SlotBoardConfig.h"
#include "kestrel/ui/SlotConfigEnums.h"
#include "kestrel/ui/SlotConfigTools.h"
#include "kestrel/ui/SlotEffectConfigs.h"
#include "kestrel/ui/SlotMachineConfig.h"
#include "kestrel/ui/SlotReelConfig.h"
#include "kestrel/ui/SlotReelConfigContainer.h"
#include "kestrel/ui/Symbol.h"

namespace KTOV_Lumen::Slot
{

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterSlotConfigTypes(R& r)
{
    // Each entry pairs a name, written out by hand, with its enumerator. Nothing here makes the
    // compiler compare a list with its enumeration, so a new member needs its own entry and a
    // renamed one needs its string looked at too. The template keyword is required because the
    // type of r depends on R.
    r.template Enum<SymbolType>({{"Normal", SymbolType::Normal},
                                 {"Wild", SymbolType::Wild},
                                 {"Scatter", SymbolType::Scatter},
                                 {"Bonus", SymbolType::Bonus},
                                 {"Jackpot", SymbolType::Jackpot}});
    // These are kinds of symbol effect, a separate numbering from EffectType below: WinLine and
    // EffectType::Template are both 2 but have nothing in common.
    r.template Enum<SymbolEffectType>({{"LowAnimation", SymbolEffectType::LowAnimation},
                                       {"HighAnimation", SymbolEffectType::HighAnimation},
                                       {"WinLine", SymbolEffectType::WinLine},
                                       {"BlinkAnimation", SymbolEffectType::BlinkAnimation},
                                       {"FeatureAnimation", SymbolEffectType::FeatureAnimation},
                                       {"TriggerAnimation", SymbolEffectType::TriggerAnimation}});
    // Normal is 1 here because None takes 0, while SymbolType::Normal is 0. The two enumerations
    // share a name but not a value, so a cast from one to the other changes the meaning.
    r.template Enum<JackpotType>({{"None", JackpotType::None},
                                  {"Normal", JackpotType::Normal},
                                  {"Number", JackpotType::Number},
                                  {"Mini", JackpotType::Mini},
                                  {"Minor", JackpotType::Minor},
                                  {"Major", JackpotType::Major},
                                  {"Grand", JackpotType::Grand},
                                  {"Super", JackpotType::Super}});
    // The two skeleton kinds sit at opposite ends of the values, Spine at 0 and SkeletonAnimation
    // at 3, so a range test cannot pick them out.
    r.template Enum<EffectType>({{"Spine", EffectType::Spine},
                                 {"Particle", EffectType::Particle},
                                 {"Template", EffectType::Template},
                                 {"SkeletonAnimation", EffectType::SkeletonAnimation}});
    // FromStrips is 0, so a value-initialized strategy means strips and not one of the random
    // kinds.
    r.template Enum<SlotReelSymbolGenerationStrategy>(
        {{"FromStrips", SlotReelSymbolGenerationStrategy::FromStrips},
         {"RandomSingleStrip", SlotReelSymbolGenerationStrategy::RandomSingleStrip},
         {"RandomSymbols", SlotReelSymbolGenerationStrategy::RandomSymbols}});
    // Confirm is also the default of PopUpUIConfig::Type, so a pop-up record that sets no type is
    // a confirm one.
    r.template Enum<PopUpUIType>({{"Confirm", PopUpUIType::Confirm}, {"Tip", PopUpUIType::Tip}});
    // Grand and Super are 3 and 4 here but 6 and 7 in JackpotType, so a jackpot's number cannot
    // serve directly as a celebration length.
    r.template Enum<CelebrationDurationType>({{"Small", CelebrationDurationType::Small},
                                              {"Mid", CelebrationDurationType::Mid},
                                              {"Big", CelebrationDurationType::Big},
                                              {"Grand", CelebrationDurationType::Grand},
                                              {"Super", CelebrationDurationType::Super}});
    // The values jump from 4 to 11, so a position in this list is not a layer's value:
    // MachineFooterLayer is the sixth entry and has the value 11. Code that sizes an array by
    // layer has to allow for 16, not for the number of entries.
    r.template Enum<UILayer>({{"BackgroundLayer", UILayer::BackgroundLayer},
                              {"NormalLayer", UILayer::NormalLayer},
                              {"PopViewLayer", UILayer::PopViewLayer},
                              {"TipViewLayer", UILayer::TipViewLayer},
                              {"TopViewLayer", UILayer::TopViewLayer},
                              {"MachineFooterLayer", UILayer::MachineFooterLayer},
                              {"MachineLowerUILowerLayer", UILayer::MachineLowerUILowerLayer},
                              {"MachineLowerUIUpperLayer", UILayer::MachineLowerUIUpperLayer},
                              {"MachineHeaderLayer", UILayer::MachineHeaderLayer},
                              {"MachineUpperUILowerLayer", UILayer::MachineUpperUILowerLayer},
                              {"MachineUpperUIUpperLayer", UILayer::MachineUpperUIUpperLayer}});
    // The order follows the enumeration's declaration, not its values: ParentLayerFirstSibling is
    // 10 and stands between 5 and 6. Pairing names with enumerators instead of positions keeps
    // that harmless. The layers also found in UILayer have equal values there, so the two
    // enumerations have to stay in step.
    r.template Enum<EffectLayer>({{"BackgroundLayer", EffectLayer::BackgroundLayer},
                                  {"MachineFooterLayer", EffectLayer::MachineFooterLayer},
                                  {"MachineLowerUILowerLayer", EffectLayer::MachineLowerUILowerLayer},
                                  {"MachineLowerUIUpperLayer", EffectLayer::MachineLowerUIUpperLayer},
                                  {"MachineHeaderLayer", EffectLayer::MachineHeaderLayer},
                                  {"MachineUpperUILowerLayer", EffectLayer::MachineUpperUILowerLayer},
                                  {"MachineUpperUIUpperLayer", EffectLayer::MachineUpperUIUpperLayer},
                                  {"NormalLayer", EffectLayer::NormalLayer},
                                  {"PopViewLayer", EffectLayer::PopViewLayer},
                                  {"TipViewLayer", EffectLayer::TipViewLayer},
                                  {"TopViewLayer", EffectLayer::TopViewLayer},
                                  {"ParentLayer", EffectLayer::ParentLayer},
                                  {"ParentLayerFirstSibling", EffectLayer::ParentLayerFirstSibling},
                                  {"LowerBoardLayer", EffectLayer::LowerBoardLayer},
                                  {"BoardFirstSiblingLayer", EffectLayer::BoardFirstSiblingLayer},
                                  {"BoardLastSiblingLayer", EffectLayer::BoardLastSiblingLayer},
                                  {"UpperBoardLayer", EffectLayer::UpperBoardLayer},
                                  {"AboveAllBoardLayer", EffectLayer::AboveAllBoardLayer}});
    // The classes registered without a callback carry their own description. For the records
    // defined beside their configs, such as SlotSprite and PopUpUIConfig, that is a static
    // Describe. SlotConfigTools has none, so its one exposed function is described in place.
    r.template Class<AdditionalEffectConfig>();
    r.template Class<EffectConfig>();
    // This is the element type of BigWildEffectConfig::replaceSprites, and it has a constructor of
    // its own so that it can be created separately.
    r.template Class<SlotSprite>();
    r.template Class<BigWildEffectConfig>();
    r.template Class<SuperStackEffectConfig>();
    r.template Class<Symbol>();
    r.template Class<SlotReelGroupConfig>();
    // PreloadObjConfig and PopUpUIConfig are the value types of two maps in SlotMachineConfig,
    // which describes their fields again inside those maps through the shared Fields functions.
    r.template Class<PreloadObjConfig>();
    r.template Class<PopUpUIConfig>();
    r.template Class<FlowLightSequenceConfig>();
    // The reel builder and FillReelGroupLen take lists, which Lua does not convert.
    r.template Class<SlotConfigTools>(
        [](auto& d) { d.Static("FillSymbolsForReel", &SlotConfigTools::FillSymbolsForReel); });
    // Components are given a full name as text, with dots where C++ writes the namespace with
    // colons. The string is independent of the class name, so renaming the class does not change
    // it.
    r.template Component<SlotReelConfig>("KTOV_Lumen.Slot.SlotReelConfig");
    r.template Component<HoldReelConfig>("KTOV_Lumen.Slot.HoldReelConfig");
    r.template Component<SlotReelConfigContainer>("KTOV_Lumen.Slot.SlotReelConfigContainer");
    r.template Component<SlotBoardConfig>("KTOV_Lumen.Slot.SlotBoardConfig");
    // Its Describe names ScriptBehaviour as the base and hands each map a callback for the nested
    // fields. A field added to one of the map records therefore belongs in that record's Fields,
    // not here.
    r.template Component<SlotMachineConfig>("KTOV_Lumen.Slot.SlotMachineConfig");
    r.template Component<FlowLightSequenceConfigCollection>(
        "KTOV_Lumen.Slot.FlowLightSequenceConfigCollection");
}

}  // namespace KTOV_Lumen::Slot
