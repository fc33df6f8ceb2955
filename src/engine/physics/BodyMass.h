// BodyMass: the one rule for a rigid body's mass, shared by the 3D and the 2D body.
#pragma once

#include <string_view>

namespace Engine
{

// The value when it is a positive finite number; else throws EngineException naming the body
// ("rigidbody", "2D rigidbody").
float CheckedBodyMass(float value, std::string_view body);

}  // namespace Engine
