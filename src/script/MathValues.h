// MathValues: the engine's math types (vectors, quaternions, matrices, bounds, rays, planes,
// rects) and Mathf in Lua, as the binding layer's generated exports of the engine give them.
#pragma once

namespace Script
{

class LuaEnv;

// Each type is a value (ValueBox): CS.Engine.Vector3(1, 2, 3) makes one, arithmetic makes new
// ones, and fields change in place (v.x = 4); C++ gets copies. Members keep the engine's
// names: fields (x, y, z), properties (v.magnitude, v.normalized, q.eulerAngles), methods
// (v:Normalize()), static functions and properties (Vector3.Dot(a, b), Vector3.zero,
// Quaternion.Euler(x, y, z)). Operators: + - * / and unary - where the engine has them, ==
// (exact, as in C++) and tostring. A velocity passed to SmoothDamp is updated in place, as the
// engine's ref parameter. Calling Register again in the same VM changes nothing.
class MathValues
{
public:
    MathValues() = delete;

    static void Register(LuaEnv& env);
};

}  // namespace Script
