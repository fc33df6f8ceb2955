// Loading sample scripts through LuaEnv::DoString against luaL_loadbuffer + lua_pcall on a bare
// lua_State, both over the same scripts in the same run.
#include <lua.hpp>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "kestrel/script/LuaEnv.h"

namespace
{

// A module of a few functions and a data table, as game scripts look.
std::string SampleScript(int i)
{
    std::string n = std::to_string(i);
    // With i = 7 the text sets M.id = 7 and names[1] = 'alpha7', and files the module under
    // 'mod7'. Loading also runs code: the loop calls M.scale(j) without k, so k becomes 2 and
    // cache[1] = 1 * 2 + 7 = 9. Modules is kept if it exists, so modules pile up in one state.
    return "local M = {}\n"
           "M.id = " +
           n +
           "\n"
           "M.names = { 'alpha" +
           n +
           "', 'beta', 'gamma', 'delta' }\n"
           "function M.sum(t) local s = 0 for _, v in ipairs(t) do s = s + v end return s end\n"
           "function M.scale(x, k) if k == nil then k = 2 end return x * k + M.id end\n"
           "function M.describe(self) return string.format('%s #%d', self.names[1], self.id) end\n"
           "local cache = {}\n"
           "for j = 1, 20 do cache[j] = M.scale(j) end\n"
           "M.cache = cache\n"
           "Modules = Modules or {}\n"
           "Modules['mod" +
           n + "'] = M\n";
}

// One run: the state is made and closed outside the timing on both sides.
template <class Setup, class Body>
auto Timed(Setup setup, Body body)
{
    // Both callables are copied into the closure, but what they captured by reference is not, so
    // the scripts must outlive every call.
    return [setup, body]
    {
        auto state = setup();
        auto t0 = std::chrono::steady_clock::now();
        body(*state);
        // The elapsed time is computed before state is destroyed, which keeps closing the Lua
        // state out of the figure.
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
}

// Sole owner of its lua_State. It is built in place by make_unique and not copied, as two owners
// would close L twice.
struct BareState
{
    BareState() : L(luaL_newstate()) { luaL_openlibs(L); }
    ~BareState() { lua_close(L); }
    lua_State* L;
};

}  // namespace

KESTREL_BENCHMARK("lua_load",
                  []
                  {
                      constexpr int N = 500;
                      // Built before any run, so neither side's time includes making the strings.
                      std::vector<std::string> scripts;
                      std::vector<std::string> names;
                      for (int i = 0; i < N; ++i)
                      {
                          scripts.push_back(SampleScript(i));
                          names.push_back("mod" + std::to_string(i));
                      }
                      auto [ours, plain] = KestrelBench::Alternate(
                          15,
                          Timed([] { return std::make_unique<Script::LuaEnv>(); },
                                [&](Script::LuaEnv& env)
                                {
                                    for (int i = 0; i < N; ++i)
                                    {
                                        env.DoString(scripts[i], names[i]);
                                    }
                                }),
                          Timed([] { return std::make_unique<BareState>(); },
                                [&](BareState& bare)
                                {
                                    for (int i = 0; i < N; ++i)
                                    {
                                        // The short circuit runs lua_pcall only on a chunk that
                                        // compiled. Whichever call fails leaves its message on top
                                        // of the stack.
                                        if (luaL_loadbuffer(bare.L, scripts[i].data(), scripts[i].size(),
                                                            names[i].c_str()) != LUA_OK ||
                                            lua_pcall(bare.L, 0, LUA_MULTRET, 0) != LUA_OK)
                                        {
                                            // The exception copies the message, so it survives the
                                            // unwinding that closes the state.
                                            throw std::runtime_error(lua_tostring(bare.L, -1));
                                        }
                                        // LUA_MULTRET keeps whatever a chunk returns; clearing the
                                        // stack starts each script from the same depth.
                                        lua_settop(bare.L, 0);
                                    }
                                }));
                      // A run of 0.001 s gives 0.001 * 1e6 / 500 = 2 us per script.
                      auto perScript = [](double seconds) { return seconds * 1e6 / N; };
                      return KestrelBench::Compare(
                          "us/script", "luaL_loadbuffer_pcall", KestrelBench::Better::Lower,
                          KestrelBench::Map(ours, perScript), KestrelBench::Map(plain, perScript));
                  });
