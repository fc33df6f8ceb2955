// BodyMass: NaN fails the positive test, infinity the finite one.
#include "kestrel/engine/physics/BodyMass.h"

#include <cmath>
#include <string>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

float CheckedBodyMass(float value, std::string_view body)
{
    if (!(value > 0) || !std::isfinite(value))
    {
        throw EngineException("A " + std::string(body) + "'s mass must be a positive number, not " +
                              std::to_string(value) + ".");
    }
    return value;
}

}  // namespace Engine
