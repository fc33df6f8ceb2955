// Rigidbody2D: a 2D body's mass, velocity and sleep state as data; nothing is simulated.
#pragma once

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/physics/ForceMode2D.h"

namespace Engine
{

// Stands for the engine's 2D rigid body, as the values code reads and writes: no step moves it.
// Contacts that the host or a test reports (PhysicsEvents) name it. A force (or impulse) wakes
// the body; Sleep stops it. Scene field "m_Mass".
class Rigidbody2D final : public Component
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.SceneProperty(
             "m_Mass", FieldKind::Float,
             [](Rigidbody2D& body, const FieldValue& value)
             { body.SetMass(FieldValueAs<float>(value, "m_Mass")); },
             [](const Rigidbody2D& body) -> FieldValue { return body.mass(); })
            .Property("m_Mass", &Rigidbody2D::mass, &Rigidbody2D::SetMass)
            .Property("mass", &Rigidbody2D::mass, &Rigidbody2D::SetMass)
            .Property("velocity", &Rigidbody2D::velocity, &Rigidbody2D::SetVelocity)
            .Method("IsAwake", &Rigidbody2D::IsAwake)
            .Method("IsSleeping", &Rigidbody2D::IsSleeping)
            .Method("WakeUp", &Rigidbody2D::WakeUp)
            .Method("Sleep", &Rigidbody2D::Sleep)
            .Method(
                "AddForce", +[](Rigidbody2D& body, Vector2 force) { body.AddForce(force); })
            .Method("AddForce", &Rigidbody2D::AddForce);
    }

    Rigidbody2D() = default;

    float mass() const { return m_Mass; }
    // Throws EngineException for a mass that is not a positive finite number.
    void SetMass(float value);
    Vector2 velocity() const { return m_Velocity; }
    void SetVelocity(Vector2 value) { m_Velocity = value; }

    bool IsAwake() const { return m_Awake; }
    bool IsSleeping() const { return !m_Awake; }
    void WakeUp() { m_Awake = true; }
    // A sleeping body is at rest.
    void Sleep();
    // Impulse: velocity += force / mass. Force: the change one fixed step of it makes
    // (force / mass * Time::fixedDeltaTime). Both wake the body.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

private:
    float m_Mass = 1;
    Vector2 m_Velocity;
    bool m_Awake = true;
};

}  // namespace Engine
