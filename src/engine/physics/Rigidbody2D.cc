// Rigidbody2D: the mass rule and the velocity changes of forces.
#include "kestrel/engine/physics/Rigidbody2D.h"

#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/physics/BodyMass.h"

namespace Engine
{

void Rigidbody2D::SetMass(float value)
{
    m_Mass = CheckedBodyMass(value, "2D rigidbody");
}

void Rigidbody2D::Sleep()
{
    m_Awake = false;
    m_Velocity = Vector2();
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode)
{
    const float scale = mode == ForceMode2D::Impulse ? 1 / m_Mass : Time::fixedDeltaTime() / m_Mass;
    m_Velocity = m_Velocity + force * scale;
    m_Awake = true;
}

}  // namespace Engine
