// The Lua host: booting 1,000 enciphered scripts (LoadLuaScripts to the end of StartGame) against a
// bare lua_State running the same plain files from disk (dofile, and require through Lua's own file
// searcher), and the updater's per-frame call against a bare lua_pcall of the same function, both
// in the same run.
#include <unistd.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "engine/object/GameObject.h"
#include "engine/object/Player.h"
#include "script/LuaEnv.h"
#include "shell/IScriptAssetSource.h"
#include "shell/LuaManager.h"
#include "shell/LuaUpdater.h"

namespace
{

constexpr int kScripts = 1000;
constexpr int kModules = kScripts - 2;  // besides Common.Main and GameMain

// Script assets in memory, delivered inside the load call.
class MemoryScriptAssets : public IScriptAssetSource
{
public:
    std::map<std::string, std::vector<uint8_t>> assets;

    void LoadTextAsset(const std::string& assetPath, CallbackSet callbacks) override
    {
        auto it = assets.find(assetPath);
        if (it == assets.end())
        {
            callbacks.OnFailure(assetPath, "missing " + assetPath);
            return;
        }
        callbacks.OnSuccess(assetPath, it->second);
    }
};

std::vector<uint8_t> BenchKey()
{
    std::vector<uint8_t> key(LuaManager::kScriptKeyLength);
    for (size_t i = 0; i < key.size(); ++i)
    {
        key[i] = static_cast<uint8_t>(0xA5 ^ (i * 29));
    }
    return key;
}

std::string ModuleName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Game.Mod%04d", i);
    return name;
}

// About 10 KB of module: functions and data tables, as game scripts look.
std::string ModuleSource(int i)
{
    std::string n = std::to_string(i);
    std::string s = "local M = { id = " + n + " }\n";
    for (int f = 0; f < 47; ++f)
    {
        std::string fn = std::to_string(f);
        s += "function M.f" + fn +
             "(self, a, b)\n"
             "  local t = { a or 1, b or 2, " +
             fn +
             " }\n"
             "  local s = 0\n"
             "  for k = 1, #t do s = s + t[k] * (k + self.id) end\n"
             "  if s > 1000 then return string.format('big %d %s', s, 'm" +
             n +
             "') end\n"
             "  return s + " +
             fn +
             "\n"
             "end\n";
    }
    s += "M.names = { 'alpha" + n + "', 'beta', 'gamma', 'delta', 'epsilon' }\n";
    s += "Loaded = (Loaded or 0) + 1\n";
    s += "return M\n";
    return s;
}

struct Deployment
{
    std::filesystem::path folder;
    std::shared_ptr<MemoryScriptAssets> assets = std::make_shared<MemoryScriptAssets>();
    size_t bytes = 0;

    Deployment()
    {
        folder =
            std::filesystem::temp_directory_path() / ("kestrel-bench-luahost-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::vector<uint8_t> key = BenchKey();
        std::string list;
        auto add = [&](const std::string& module, const std::string& source)
        {
            std::string slashed = module;
            std::replace(slashed.begin(), slashed.end(), '.', '/');
            const std::string assetPath = std::string(LuaManager::LuaScriptsFolder) + "/" + slashed + ".lua" +
                                          LuaManager::LuaFileRenameSuffix;
            std::vector<uint8_t> enciphered(source.begin(), source.end());
            for (size_t i = 0; i < enciphered.size(); ++i)
            {
                enciphered[i] ^= key[i % key.size()];
            }
            assets->assets[assetPath] = std::move(enciphered);
            list += assetPath + "\n";
            const std::filesystem::path file = folder / (slashed + ".lua");
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << source;
            bytes += source.size();
        };
        for (int i = 1; i <= kModules; ++i)
        {
            add(ModuleName(i), ModuleSource(i));
        }
        // Common.Main requires every module; the dofile baseline runs them in the same order.
        add("Common.Main",
            "for i = 1, " + std::to_string(kModules) + " do require(string.format('Game.Mod%04d', i)) end\n");
        add("GameMain", "GameMain = {}\nfunction GameMain.Start() Started = Loaded end\nreturn GameMain\n");
        const std::string listPath =
            std::string(LuaManager::LuaScriptsFolder) + "/" + LuaManager::LuaFileListFileName;
        assets->assets[listPath] = std::vector<uint8_t>(list.begin(), list.end());
    }

    ~Deployment()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void Check(bool ok, const char* what)
{
    if (!ok)
    {
        throw std::runtime_error(std::string("bench lua_host: ") + what);
    }
}

// Exposes the updater's frame hook to the bench.
class BenchUpdater : public LuaUpdater
{
public:
    using LuaUpdater::Update;
};

}  // namespace

KESTREL_BENCHMARK("lua_boot",
                  []
                  {
                      Deployment deployment;
                      Engine::Player player;
                      LuaManager* manager = LuaManager::Instance();
                      manager->SetScriptAssetSource(deployment.assets);
                      manager->SetScriptKeyProvider([] { return BenchKey(); });

                      constexpr int kRepeats = 5;
                      double ours = 1e300;
                      for (int r = 0; r < kRepeats; ++r)
                      {
                          manager->Dispose();
                          manager->InitLuaEnv();
                          bool loaded = false;
                          auto t0 = std::chrono::steady_clock::now();
                          manager->LoadLuaScripts(
                              LuaManager::LuaFileListFileName, [&loaded] { loaded = true; }, nullptr,
                              [](const std::string& message) { throw std::runtime_error(message); });
                          manager->OnInit();
                          manager->StartGame();
                          auto t1 = std::chrono::steady_clock::now();
                          ours = std::min(ours, std::chrono::duration<double>(t1 - t0).count());
                          Check(loaded && manager->HasGameStart(), "the boot did not finish");
                          Check(manager->luaEnv->GetGlobal<int>("Started") == kModules,
                                "not every module ran");
                      }
                      manager->DestroySelf();

                      double plain = 1e300;
                      for (int r = 0; r < kRepeats; ++r)
                      {
                          auto t0 = std::chrono::steady_clock::now();
                          lua_State* L = luaL_newstate();
                          luaL_openlibs(L);
                          // Common/Main.lua requires the modules through Lua's own file searcher (loadfile).
                          const std::string boot = "package.path = '" +
                                                   (deployment.folder / "?.lua").string() +
                                                   "'\n"
                                                   "dofile('" +
                                                   (deployment.folder / "Common" / "Main.lua").string() +
                                                   "')\n"
                                                   "dofile('" +
                                                   (deployment.folder / "GameMain.lua").string() +
                                                   "')\n"
                                                   "GameMain.Start()\n";
                          if (luaL_dostring(L, boot.c_str()) != LUA_OK)
                          {
                              std::string message = lua_tostring(L, -1);
                              lua_close(L);
                              throw std::runtime_error("plain boot failed: " + message);
                          }
                          lua_getglobal(L, "Started");
                          const bool complete = lua_tointeger(L, -1) == kModules;
                          auto t1 = std::chrono::steady_clock::now();
                          lua_close(L);
                          Check(complete, "the plain boot did not run every module");
                          plain = std::min(plain, std::chrono::duration<double>(t1 - t0).count());
                      }
                      std::printf("lua_boot: %d scripts, %.1f MB\n", kScripts, deployment.bytes / 1e6);
                      return KestrelBench::Result{ours * 1e3, "ms", plain * 1e3, "lua_State_dofile", false};
                  });

KESTREL_BENCHMARK(
    "lua_update_call",
    []
    {
        Engine::Player player;
        auto env = std::make_shared<Script::LuaEnv>();
        env->DoString("t = 0\nfunction Update(dt, udt) t = t + dt end");
        Engine::GameObject* go = Engine::GameObject::Create("LuaUpdaterBench");
        BenchUpdater* updater = go->AddComponent<BenchUpdater>();
        updater->OnInit(env);
        Check(static_cast<bool>(updater->luaUpdate), "Update is not bound");

        constexpr int kCalls = 1000000;
        double ours = KestrelBench::BestSeconds(5,
                                                [&]
                                                {
                                                    for (int i = 0; i < kCalls; ++i)
                                                    {
                                                        updater->Update();
                                                    }
                                                });

        lua_State* L = env->L();
        lua_getglobal(L, "Update");
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        double plain = KestrelBench::BestSeconds(5,
                                                 [&]
                                                 {
                                                     for (int i = 0; i < kCalls; ++i)
                                                     {
                                                         lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
                                                         lua_pushnumber(L, 0.02);
                                                         lua_pushnumber(L, 0.02);
                                                         if (lua_pcall(L, 2, 0, 0) != LUA_OK)
                                                         {
                                                             lua_pop(L, 1);
                                                         }
                                                     }
                                                 });
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        Engine::Object::DestroyImmediate(go);
        return KestrelBench::Result{ours * 1e9 / kCalls, "ns/call", plain * 1e9 / kCalls, "lua_pcall", false};
    });
