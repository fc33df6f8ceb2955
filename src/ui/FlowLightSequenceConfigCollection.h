// FlowLightSequenceConfigCollection: a flowing-light sequence: steps that light UI graphics one
// after another, round after round.
#pragma once

#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/ui/Graphic.h"

namespace KTOV_Lumen::Slot
{

// Plain record: one step, a graphic lit with a material.
class FlowLightSequenceConfig
{
public:
    template <class D>
    static void Fields(D& d)
    {
        d.Field("Graphic", &FlowLightSequenceConfig::Graphic)
            .Field("Material", &FlowLightSequenceConfig::Material)
            .Field("DefaultTimeOffset", &FlowLightSequenceConfig::DefaultTimeOffset)
            .Field("Duration", &FlowLightSequenceConfig::Duration)
            .Field("WaitTimeBeforeNext", &FlowLightSequenceConfig::WaitTimeBeforeNext);
    }
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>();
    }

    ::Engine::Ref<::Engine::Graphic> Graphic;
    ::Engine::Ref<::Engine::Material> Material;
    float DefaultTimeOffset = 0;
    float Duration = 1;
    float WaitTimeBeforeNext = 1;
};

// Holds data only; Lua plays the sequence. Main thread only.
class FlowLightSequenceConfigCollection : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("FlowLightSequenceConfigs", &FlowLightSequenceConfigCollection::FlowLightSequenceConfigs,
                [](auto& r) { FlowLightSequenceConfig::Fields(r); })
            .Field("Delay", &FlowLightSequenceConfigCollection::Delay)
            .Field("WaitSecondsBeforeNextRound",
                   &FlowLightSequenceConfigCollection::WaitSecondsBeforeNextRound);
    }

    std::vector<FlowLightSequenceConfig> FlowLightSequenceConfigs;
    float Delay = 0;
    float WaitSecondsBeforeNextRound = 3;
};

}  // namespace KTOV_Lumen::Slot
