// Vector arithmetic in Lua: a loop of additions and dot products through the bound Vector3 (each
// sum a new value, each product a call into C++), against the same single loop written on plain
// Lua numbers, alternating in the same VM.
#include <lua.hpp>

#include <string>

#include "Bench.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/MathValues.h"

namespace
{

constexpr int kIterations = 1000000;

constexpr const char* kLoops = R"(
local V3 = CS.Engine.Vector3
local Dot = V3.Dot
function VectorLoop(n)
    local v, a, b = V3(0, 0, 0), V3(0.5, 0.25, 0.125), V3(1, -1, 2)
    local d = 0
    for i = 1, n do
        v = v + a
        d = d + Dot(v, b)
    end
    return d
end
function NumberLoop(n)
    local x, y, z = 0, 0, 0
    local ax, ay, az = 0.5, 0.25, 0.125
    local bx, by, bz = 1, -1, 2
    local d = 0
    for i = 1, n do
        x, y, z = x + ax, y + ay, z + az
        d = d + (x * bx + y * by + z * bz)
    end
    return d
end
)";

}  // namespace

KESTREL_BENCHMARK("lua_vector_math",
                  []
                  {
                      Script::LuaEnv env;
                      Script::MathValues::Register(env);
                      env.DoString(kLoops, "loops");
                      const std::string n = std::to_string(kIterations);
                      const std::string vectorRun = "return VectorLoop(" + n + ")";
                      const std::string numberRun = "return NumberLoop(" + n + ")";
                      // What the collector holds grows with every value made: the bytes allocated
                      // per iteration, with the collector stopped for one loop.
                      lua_State* L = env.L();
                      lua_gc(L, LUA_GCCOLLECT);
                      lua_gc(L, LUA_GCSTOP);
                      const auto heapBytes = [L]
                      { return 1024.0 * lua_gc(L, LUA_GCCOUNT) + lua_gc(L, LUA_GCCOUNTB); };
                      const double before = heapBytes();
                      KestrelBench::DoNotOptimize(env.DoString(vectorRun).size());
                      const double bytesPerIteration = (heapBytes() - before) / kIterations;
                      lua_gc(L, LUA_GCRESTART);
                      auto [vector, number] = KestrelBench::Alternate(
                          9, [&] { KestrelBench::DoNotOptimize(env.DoString(vectorRun).size()); },
                          [&] { KestrelBench::DoNotOptimize(env.DoString(numberRun).size()); });
                      auto perIteration = [](double seconds) { return seconds * 1e9 / kIterations; };
                      auto r = KestrelBench::Compare(
                          "ns/iteration", "plain_lua_numbers", KestrelBench::Better::Lower,
                          KestrelBench::Map(vector, perIteration), KestrelBench::Map(number, perIteration));
                      r.AddField("gc_bytes_per_iteration", bytesPerIteration);
                      return r;
                  });
