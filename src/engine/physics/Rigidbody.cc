// Rigidbody: the one value with a rule.
#include "kestrel/engine/physics/Rigidbody.h"

#include "kestrel/engine/physics/BodyMass.h"

namespace Engine
{

void Rigidbody::SetMass(float value)
{
    m_Mass = CheckedBodyMass(value, "rigidbody");
}

}  // namespace Engine
