// GUISkin: stands for the engine's immediate-mode GUI skin, a data asset the scene names.
#pragma once

#include "kestrel/engine/assets/ScriptableObject.h"

namespace Engine
{

// Carries no styles here: the headless GUI only records which skin a pass drew with.
class GUISkin final : public ScriptableObject
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptableObject>();
    }
};

}  // namespace Engine
