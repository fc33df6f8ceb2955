// ExTween's Lua side: the paths come back as Lua lists of vectors.
#include <lua.hpp>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/shell/ExTween.h"

namespace
{

using Engine::Vector3;
using Script::LuaConvert;

// The argument count alone picks the quadratic or the cubic form. Lua counts an explicit trailing
// nil as an argument, so three points and a nil take the four-point branch.
int LuaBezierPath(lua_State* L)
{
    std::vector<Vector3> path;
    if (lua_gettop(L) == 3)
    {
        path = ExTween::BezierPath(LuaConvert<Vector3>::Get(L, 1), LuaConvert<Vector3>::Get(L, 2),
                                   LuaConvert<Vector3>::Get(L, 3));
    }
    else if (lua_gettop(L) == 4)
    {
        path = ExTween::BezierPath(LuaConvert<Vector3>::Get(L, 1), LuaConvert<Vector3>::Get(L, 2),
                                   LuaConvert<Vector3>::Get(L, 3), LuaConvert<Vector3>::Get(L, 4));
    }
    else
    {
        throw VEX::Kestrel::Core::ArgumentException("BezierPath takes three or four points.");
    }
    // Two slots: the table, and the vector that lies above it until it is stored.
    luaL_checkstack(L, 2, "BezierPath");
    lua_createtable(L, static_cast<int>(path.size()), 0);
    for (size_t i = 0; i < path.size(); ++i)
    {
        LuaConvert<Vector3>::Push(L, path[i]);
        // The pushed vector is on top and the table just below it, at -2; the store pops the
        // vector, so the table is on top again for the next round. Lua lists start at 1, so
        // path[0] goes to key 1 and path[29] to key 30.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    return 1;
}

}  // namespace

void ExTween::Register(Script::LuaEnv& env)
{
    using Quadratic = std::shared_ptr<Platform::Tween> (*)(Engine::Transform*, Vector3, Vector3, Vector3,
                                                           float, std::function<void()>, Platform::Ease);
    using Cubic = std::shared_ptr<Platform::Tween> (*)(Engine::Transform*, Vector3, Vector3, Vector3, Vector3,
                                                       float, std::function<void()>, Platform::Ease);
    // DoBezier is overloaded, so its address has no single type until a cast names the signature;
    // both forms go in under one Lua name. BezierPath is registered as a raw Lua function because
    // it builds its result table by hand.
    Script::ClassBinder<ExTween>(env)
        .StaticVarargs("BezierPath", &LuaBezierPath)
        .Static("DoBezier", static_cast<Quadratic>(&ExTween::DoBezier))
        .Static("DoBezier", static_cast<Cubic>(&ExTween::DoBezier))
        .Static("QuardaticBezier", &ExTween::QuardaticBezier)
        .Static("CubicBezier", &ExTween::CubicBezier);
}
