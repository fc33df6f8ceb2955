// Vector arithmetic in Lua: a loop of additions and dot products through the bound Vector3 (each
// sum a new value, each product a call into C++), against the same single loop written on plain
// Lua numbers, alternating in the same VM.
#include <algorithm>
#include <string>

#include "Bench.h"
#include "script/LuaEnv.h"
#include "script/MathValues.h"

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
                      const std::string vectorRun = "return VectorLoop(" + std::to_string(kIterations) + ")";
                      const std::string numberRun = "return NumberLoop(" + std::to_string(kIterations) + ")";
                      double vectorBest = 1e300;
                      double numberBest = 1e300;
                      for (int round = 0; round < 7; ++round)
                      {
                          vectorBest = std::min(
                              vectorBest,
                              KestrelBench::BestSeconds(
                                  1, [&] { KestrelBench::DoNotOptimize(env.DoString(vectorRun).size()); }));
                          numberBest = std::min(
                              numberBest,
                              KestrelBench::BestSeconds(
                                  1, [&] { KestrelBench::DoNotOptimize(env.DoString(numberRun).size()); }));
                      }
                      KestrelBench::Result r;
                      r.value = vectorBest * 1e9 / kIterations;
                      r.unit = "ns/iteration";
                      r.baselineValue = numberBest * 1e9 / kIterations;
                      r.baseline = "plain_lua_numbers";
                      r.higherIsBetter = false;
                      return r;
                  });
