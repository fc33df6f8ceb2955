// Rigidbody: a body's mass and motion as data; nothing is simulated.
#pragma once

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/ComponentType.h"

namespace Engine
{

// Stands for the engine's rigid body, as the values code reads and writes: no step moves it.
// Collisions that the host injects report it (Collision::rigidbody). Scene fields "m_Mass",
// "m_IsKinematic", "m_UseGravity".
class Rigidbody final : public Component
{
public:
    // The mass goes through SetMass, which refuses what is no mass.
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.SceneProperty(
             "m_Mass", FieldKind::Float,
             [](Rigidbody& body, const FieldValue& value)
             { body.SetMass(FieldValueAs<float>(value, "m_Mass")); },
             [](const Rigidbody& body) -> FieldValue { return body.mass(); })
            .Property("m_Mass", &Rigidbody::mass, &Rigidbody::SetMass)
            .Field("m_IsKinematic", &Rigidbody::m_IsKinematic)
            .Field("m_UseGravity", &Rigidbody::m_UseGravity)
            .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
            .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
            .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity)
            .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
            .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity);
    }

    Rigidbody() = default;

    float mass() const { return m_Mass; }
    // Throws EngineException for a mass that is not a positive finite number.
    void SetMass(float value);
    Vector3 velocity() const { return m_Velocity; }
    void SetVelocity(Vector3 value) { m_Velocity = value; }
    // Radians per second about each axis.
    Vector3 angularVelocity() const { return m_AngularVelocity; }
    void SetAngularVelocity(Vector3 value) { m_AngularVelocity = value; }
    bool isKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool value) { m_IsKinematic = value; }
    bool useGravity() const { return m_UseGravity; }
    void SetUseGravity(bool value) { m_UseGravity = value; }

private:
    float m_Mass = 1;
    Vector3 m_Velocity;
    Vector3 m_AngularVelocity;
    bool m_IsKinematic = false;
    bool m_UseGravity = true;
};

}  // namespace Engine
