// PhysicMaterial: the friction of a collider's surface.
#pragma once

#include <string>

#include "kestrel/engine/object/Object.h"

namespace Engine
{

// Stands for the engine's physic material; kept, not simulated (the physics stand-in only
// answers queries). Owned by whoever made it, or by the collider it is the own copy of.
class PhysicMaterial final : public Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
        d.Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
            .Field("staticFriction", &PhysicMaterial::staticFriction);
    }

    explicit PhysicMaterial(std::string name = {}) : Object(std::move(name)) {}

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
};

}  // namespace Engine
