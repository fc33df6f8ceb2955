// SlotMachineConfig: the root of a slot machine template: its boards, the objects to create in
// advance, and its named effects and pop-ups.
#pragma once

#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/ui/EffectConfig.h"
#include "kestrel/ui/SerializableDictionary.h"
#include "kestrel/ui/SlotBoardConfig.h"
#include "kestrel/ui/SlotConfigEnums.h"

namespace KTOV_Lumen::Slot
{

// Plain record: a template to create InstanceCount times before it is needed.
class PreloadObjConfig
{
public:
    template <class D>
    static void Fields(D& d)
    {
        d.Field("PreloadTemplate", &PreloadObjConfig::PreloadTemplate)
            .Field("InstanceCount", &PreloadObjConfig::InstanceCount)
            .Field("TemplatePath", &PreloadObjConfig::TemplatePath);
    }
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>();
    }

    ::Engine::Ref<::Engine::GameObject> PreloadTemplate;
    int InstanceCount = 0;
    std::string TemplatePath;
};

// Plain record: a pop-up the machine shows.
class PopUpUIConfig
{
public:
    template <class D>
    static void Fields(D& d)
    {
        d.Field("Template", &PopUpUIConfig::Template)
            .Field("TemplatePath", &PopUpUIConfig::TemplatePath)
            .Field("Type", &PopUpUIConfig::Type)
            .Field("Layer", &PopUpUIConfig::Layer)
            .Field("Duration", &PopUpUIConfig::Duration);
    }
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>();
    }

    ::Engine::Ref<::Engine::GameObject> Template;
    std::string TemplatePath;
    PopUpUIType Type = PopUpUIType::Confirm;
    UILayer Layer = UILayer::MachineLowerUIUpperLayer;
    float Duration = 1;
};

using SlotBoardConfigDictionary = SerializableDictionary<::Engine::Ref<SlotBoardConfig>>;
using PreloadObjConfigsDictionary = SerializableDictionary<PreloadObjConfig>;
using MachineEffectsDictionary = SerializableDictionary<EffectConfig>;
using PopUpUIConfigsDictionary = SerializableDictionary<PopUpUIConfig>;

// Holds data only. The maps are stored as records of a key list and a value list. Main thread
// only.
class SlotMachineConfig : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("SlotBoardConfigMap", &SlotMachineConfig::SlotBoardConfigMap,
                [](auto& r) { SlotBoardConfigDictionary::Fields(r); })
            .Field("PreloadConfigsMap", &SlotMachineConfig::PreloadConfigsMap,
                   [](auto& r)
                   { PreloadObjConfigsDictionary::Fields(r, [](auto& v) { PreloadObjConfig::Fields(v); }); })
            .Field("MachineEffectConfigsMap", &SlotMachineConfig::MachineEffectConfigsMap,
                   [](auto& r)
                   { MachineEffectsDictionary::Fields(r, [](auto& v) { EffectConfig::Fields(v); }); })
            .Field("PupUpUIConfigsMap", &SlotMachineConfig::PupUpUIConfigsMap,
                   [](auto& r)
                   { PopUpUIConfigsDictionary::Fields(r, [](auto& v) { PopUpUIConfig::Fields(v); }); })
            .Field("DebugMode", &SlotMachineConfig::DebugMode)
            .Field("UseDebugStrip", &SlotMachineConfig::UseDebugStrip);
    }

    SlotBoardConfigDictionary SlotBoardConfigMap;
    PreloadObjConfigsDictionary PreloadConfigsMap;
    MachineEffectsDictionary MachineEffectConfigsMap;
    PopUpUIConfigsDictionary PupUpUIConfigsMap;
    bool DebugMode = false;
    bool UseDebugStrip = true;
};

}  // namespace KTOV_Lumen::Slot
