// Rigidbody: the one value with a rule.
#include "kestrel/engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

void Rigidbody::SetMass(float value)
{
    if (!(value > 0) || !std::isfinite(value))
    {
        throw EngineException("A rigidbody's mass must be a positive number, not " + std::to_string(value) +
                              ".");
    }
    m_Mass = value;
}

}  // namespace Engine
