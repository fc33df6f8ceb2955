// Instantiator: copies a game object with its children and components (the engine's Instantiate).
#pragma once

#include "kestrel/engine/object/GameObject.h"

namespace Engine
{

// Stands for the engine's object instantiation, for pools and templates. The copy has the
// original's names (the copied root gets "(Clone)" appended), tags, poses, active flags, enabled flags and
// the values of every registered field of every registered component; references to objects inside the copied
// hierarchy point at their copies, others stay. Components of unregistered classes are not
// copied. Awake and OnEnable run once the whole copy exists, as for a loaded scene. Main thread only.
class Instantiator
{
public:
    Instantiator() = delete;

    // Under `parent` (a root of the active scene when null).
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

    // Copies the component's game object; returns the copy of the component (null when its class
    // is not registered, so it was not copied).
    static Component* Instantiate(const Component& original, Transform* parent = nullptr);

    template <class T>
    requires std::is_base_of_v<Component, T>
    static T* Instantiate(const T& original, Transform* parent = nullptr)
    {
        return dynamic_cast<T*>(Instantiate(static_cast<const Component&>(original), parent));
    }
};

}  // namespace Engine
