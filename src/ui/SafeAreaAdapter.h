// SafeAreaAdapter: moves one UI rect down on Android devices that report a notch.
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"

// When created: the rect's anchored y goes down by the platform safe area's bottom inset, or by
// 80 when that inset is 0, if the notch-screen helper reports a notch. A failing query counts as
// no notch (warning). Registered as "SafeAreaAdapter". Main thread only.
class SafeAreaAdapter : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
    }

    static constexpr float DefaultNotchHeight = 80;

protected:
    void Awake() override;
};
