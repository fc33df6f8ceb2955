// ExecuteEvents: runs one kind of pointer handler on the components of one object.
#pragma once

#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/EventHandlers.h"

namespace Engine
{

// Stands for the engine's execute-event helper. The handler runs on each component of the object
// itself (not its parents) that implements H and, when it is a behaviour, is active and enabled.
// Main thread only.
class ExecuteEvents
{
public:
    ExecuteEvents() = delete;

    // Returns whether some component handled it.
    template <class H>
    static bool Execute(GameObject* target, PointerEventData& eventData,
                        void (H::*handler)(PointerEventData&))
    {
        if (target == nullptr || !target->activeInHierarchy())
        {
            return false;
        }
        // Handlers may add or remove components.
        std::vector<Ref<Component>> components;
        for (Component* component : target->GetComponents<Component>())
        {
            if (dynamic_cast<H*>(component) != nullptr)
            {
                components.emplace_back(component);
            }
        }
        bool handled = false;
        for (const Ref<Component>& component : components)
        {
            Component* live = component.Get();
            const auto* behaviour = dynamic_cast<const Behaviour*>(live);
            if (live == nullptr || (behaviour != nullptr && !behaviour->isActiveAndEnabled()))
            {
                continue;
            }
            (dynamic_cast<H*>(live)->*handler)(eventData);
            handled = true;
        }
        return handled;
    }
};

}  // namespace Engine
