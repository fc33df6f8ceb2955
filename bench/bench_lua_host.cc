// The Lua host: booting 1,000 enciphered scripts (LoadLuaScripts to the end of StartGame) from
// memory against a bare lua_State whose only searcher deciphers the same bytes from the same memory
// and calls luaL_loadbuffer, with the boot through the asset manager over bundle files beside them;
// and the updater's per-frame call against a bare lua_pcall of the same function.
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/AssetManagerScriptSource.h"
#include "kestrel/shell/IScriptAssetSource.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/shell/LuaUpdater.h"
#include "support/TempDir.h"

namespace
{

// Makes a set of small Lua scripts, boots them by three routes, and separately times a single Lua
// function called once per frame. Deployment builds the enciphered scripts; MemoryScriptAssets
// hands them to the manager, PlainBoot looks them up in the same map, and BundledScripts repacks
// them into files. Each module adds one to the Lua global Loaded and GameMain.Start copies it to
// Started, which the boots check against kModules. Each boot needs a fresh Lua state, because
// require runs a module only once per state.
constexpr int kScripts = 1000;
constexpr int kModules = kScripts - 2;  // besides Common.Main and GameMain

// Script assets in memory, delivered inside the load call.
class MemoryScriptAssets : public IScriptAssetSource
{
public:
    // Keyed by full asset path. The map is ordered, so BundledScripts walks the scripts in the
    // same order each time and fills its bundles alike.
    std::map<std::string, std::vector<uint8_t>> assets;

    // Calls exactly one of the two callbacks before it returns. The path must match a key to the
    // character, so it has to be formed the way Deployment forms it.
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

// Computed from the index alone, so Deployment, PlainBoot and the manager's key provider can each
// make their own copy and still agree. Only the low byte of i * 29 counts: key[0] is 0xA5 and
// key[1] is 0xA5 ^ 0x1D = 0xB8.
std::vector<uint8_t> BenchKey()
{
    std::vector<uint8_t> key(LuaManager::kScriptKeyLength);
    for (size_t i = 0; i < key.size(); ++i)
    {
        key[i] = static_cast<uint8_t>(0xA5 ^ (i * 29));
    }
    return key;
}

// Pads to four digits, so 1 gives Game.Mod0001. The Lua text of Common.Main formats the names with
// the same pattern; if the two differ, require finds no module.
std::string ModuleName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "Game.Mod%04d", i);
    return name;
}

// About 10 KB of module: functions and data tables, as game scripts look.
std::string ModuleSource(int i)
{
    // The number goes into the id, the 'm' strings and the first name, so no two modules have the
    // same source text.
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
    // Runs once per Lua state, as require caches the module. The first module finds Loaded nil and
    // starts from 0.
    s += "Loaded = (Loaded or 0) + 1\n";
    s += "return M\n";
    return s;
}

struct Deployment
{
    // Shared, because the same object is set as the manager's source, read by PlainBoot and
    // repacked by BundledScripts.
    std::shared_ptr<MemoryScriptAssets> assets = std::make_shared<MemoryScriptAssets>();
    // Size of the script sources alone, without the list file; it becomes the MB field of the
    // result.
    size_t bytes = 0;

    Deployment()
    {
        const std::vector<uint8_t> key = BenchKey();
        std::string list;
        // Stores one script and adds its path to the list. Dots become slashes, so Game.Mod0001 is
        // filed as Game/Mod0001.lua plus the suffix, below the scripts folder. PlainBoot::Searcher
        // builds the same path from a module name, so the two must change together.
        auto add = [&](const std::string& module, const std::string& source)
        {
            std::string slashed = module;
            std::replace(slashed.begin(), slashed.end(), '.', '/');
            const std::string assetPath = std::string(LuaManager::LuaScriptsFolder) + "/" + slashed + ".lua" +
                                          LuaManager::LuaFileRenameSuffix;
            std::vector<uint8_t> enciphered(source.begin(), source.end());
            for (size_t i = 0; i < enciphered.size(); ++i)
            {
                // The key repeats along the source. XOR is its own inverse, so applying the same
                // key from the same start gives the text back.
                enciphered[i] ^= key[i % key.size()];
            }
            assets->assets[assetPath] = std::move(enciphered);
            list += assetPath + "\n";
            bytes += source.size();
        };
        // Counts from 1 up to and including kModules, the same range as the loop in Common.Main.
        for (int i = 1; i <= kModules; ++i)
        {
            add(ModuleName(i), ModuleSource(i));
        }
        // Common.Main requires every module.
        add("Common.Main",
            "for i = 1, " + std::to_string(kModules) + " do require(string.format('Game.Mod%04d', i)) end\n");
        // GameMain is a global as well as the returned value, because the plain boot calls
        // GameMain.Start by its global name.
        add("GameMain", "GameMain = {}\nfunction GameMain.Start() Started = Loaded end\nreturn GameMain\n");
        const std::string listPath =
            std::string(LuaManager::LuaScriptsFolder) + "/" + LuaManager::LuaFileListFileName;
        // The list goes in as plain text, one path per line, while the scripts it names are
        // enciphered.
        assets->assets[listPath] = std::vector<uint8_t>(list.begin(), list.end());
    }
};

// Turns a failed condition into an exception that ends the benchmark, since a boot that skipped
// work would otherwise only look fast.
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

// The plain peer: package.searchers holds only a searcher that finds the module's enciphered
// bytes in the same memory, undoes the same XOR into a copy and calls luaL_loadbuffer.
struct PlainBoot
{
    // Not owned; the script map must outlive this object.
    const MemoryScriptAssets* assets;
    std::vector<uint8_t> key;
    lua_State* L = nullptr;

    // Lua calls this as a plain C function, so it is static and gets its object from the first
    // upvalue. It answers require with either one string, meaning not found, or a loader and an
    // extra value.
    static int Searcher(lua_State* L)
    {
        auto* self = static_cast<PlainBoot*>(lua_touserdata(L, lua_upvalueindex(1)));
        std::string name = luaL_checkstring(L, 1);
        std::replace(name.begin(), name.end(), '.', '/');
        auto it = self->assets->assets.find(std::string(LuaManager::LuaScriptsFolder) + "/" + name + ".lua" +
                                            LuaManager::LuaFileRenameSuffix);
        if (it == self->assets->assets.end())
        {
            // A string result tells require that this searcher has nothing; Lua puts the text into
            // its own error message.
            lua_pushstring(L, "\n\tno script asset");
            return 1;
        }
        // A copy, because the key is applied in place and the shared map must stay enciphered for
        // the later boots.
        std::vector<uint8_t> bytes = it->second;
        LuaManager::ApplyScriptKey(bytes, self->key);
        if (luaL_loadbuffer(L, reinterpret_cast<const char*>(bytes.data()), bytes.size(), name.c_str()) !=
            LUA_OK)
        {
            return lua_error(L);
        }
        // luaL_loadbuffer has left the compiled chunk on the stack. With the name on top the two
        // results are the loader and the value that require passes to it.
        lua_pushstring(L, name.c_str());
        return 2;
    }

    // Made outside the timing, as LuaManager::InitLuaEnv is on our side.
    PlainBoot(const MemoryScriptAssets& source, std::vector<uint8_t> scriptKey)
        : assets(&source), key(std::move(scriptKey)), L(luaL_newstate())
    {
        // Must come first, as it creates the package table that is changed next.
        luaL_openlibs(L);
        lua_getglobal(L, "package");
        lua_newtable(L);
        // The address is stored inside the Lua state, so the object must not be copied or moved
        // afterwards; lua_boot keeps it behind a unique_ptr.
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &Searcher, 1);
        // The stack holds package, the new table and the closure. This line puts the closure into
        // slot 1 of the table, the next sets the table as package.searchers, and the pop removes
        // package, which leaves the stack as it was.
        lua_rawseti(L, -2, 1);
        lua_setfield(L, -2, "searchers");
        lua_pop(L, 1);
    }
    ~PlainBoot() { lua_close(L); }

    // Common.Main, then GameMain and its Start, as the host boots.
    void Boot()
    {
        if (luaL_dostring(L, "require('Common.Main') require('GameMain') GameMain.Start()") != LUA_OK)
        {
            throw std::runtime_error(std::string("plain boot failed: ") + lua_tostring(L, -1));
        }
        lua_getglobal(L, "Started");
        // A missing Started reads as 0 and fails the check. The result is kept in a local so that
        // the value is popped before Check can throw.
        const bool complete = lua_tointeger(L, -1) == kModules;
        lua_pop(L, 1);
        Check(complete, "the plain boot did not run every module");
    }
};

// The same scripts as text assets in bundle files of the app package, 100 scripts to a bundle,
// behind a real asset manager past its preparation and update check (updates off).
struct BundledScripts
{
    // Declared first, so the folder object is destroyed after the other members.
    KestrelTest::TempDir dir{"kestrel-bench-luabundles"};
    // A member and not a local of the constructor, because the manager is given its address and is
    // used long after the constructor ends.
    VEX::Kestrel::Core::RefPoolModule pools;
    // Belongs to the game object it is added to, so it is not deleted here.
    VEX::Kestrel::Engine::Asset::AssetManager* manager = nullptr;

    BundledScripts(Engine::Player& player, const MemoryScriptAssets& source)
    {
        namespace Asset = VEX::Kestrel::Core::Asset;
        // The paths are set before the manager is made. The bundles and the index are written
        // below the package folder named here, where the manager is to find them.
        Engine::Application::SetPersistentDataPath(dir / "data");
        Engine::Application::SetTemporaryCachePath(dir / "cache");
        Engine::Application::SetStreamingAssetsPath(dir / "package");
        Engine::Application::SetPlatformName("Android");
        Asset::AssetIndexForInstaller index;
        auto group = std::make_shared<Asset::ResourceGroupInfo>();
        // The index shares this group, so the paths inserted in the loop below reach it too.
        index.ResourceGroupInfos().push_back(group);
        std::vector<Engine::AssetBundleWriter> writers;
        int n = 0;
        for (const auto& [assetPath, bytes] : source.assets)
        {
            // Entries 0 to 99 go to lua/scripts0, 100 to 199 to lua/scripts1 and so on. The 1,000
            // scripts and the list file make 1,001 entries, so entry 1000 sits alone in
            // lua/scripts10, the eleventh bundle.
            const std::string resourcePath = "lua/scripts" + std::to_string(n / 100);
            // A new writer is opened at each multiple of 100, so writers.back() is the bundle with
            // number n / 100. The file names below depend on that.
            if (n % 100 == 0)
            {
                writers.emplace_back();
                auto resource = std::make_shared<Asset::ResourceInfo>();
                resource->Path = resourcePath;
                resource->Size = 1;
                index.ResourceInfos()[resourcePath] = resource;
                auto basic = std::make_shared<Asset::ResourceBasicInfo>();
                basic->Path = resourcePath;
                index.ResourceBasicInfos()[resourcePath] = basic;
                group->ResourcePaths().insert(resourcePath);
            }
            // The scripts stay enciphered inside the bundle. Building the string from a range
            // keeps zero bytes that the XOR may produce.
            writers.back().AddText(assetPath, std::string(bytes.begin(), bytes.end()));
            auto asset = std::make_shared<Asset::AssetInfo>();
            asset->SetPath(assetPath);
            asset->SetResourcePath(resourcePath);
            index.AssetInfos()[assetPath] = asset;
            ++n;
        }
        const std::vector<uint8_t> prefix = {'K', 'R', 'E', 'S', 0, 0, 0, 1};
        for (size_t w = 0; w < writers.size(); ++w)
        {
            // The resource path of the index with .dat added, below the package folder; w counts
            // the bundles in the order they were opened.
            const std::string path = dir / ("package/lua/scripts" + std::to_string(w) + ".dat");
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            writers[w].WriteFile(path, prefix);
        }
        VEX::Kestrel::Core::MemoryStream indexStream;
        Asset::BinaryWriter indexWriter(indexStream);
        index.InternalToBinary(indexWriter);
        dir.Write("package/index.dat", Asset::Gzip::Compress(indexStream.ToArray()));

        Engine::GameObject* go = Engine::GameObject::Create("AssetManager");
        go->SetActive(false);
        manager = go->AddComponent<VEX::Kestrel::Engine::Asset::AssetManager>();
        // Set while the object is inactive, so the flag is in place before activation and Init.
        manager->m_UpdateIsEnabled = false;
        go->SetActive(true);
        pools.Init();
        manager->SetRefPoolModule(&pools);
        manager->Init();
        // Holds the stage reached or an error message. The callbacks write to it by reference, and
        // each loop ends when it changes or after 100 ticks. The checks accept only the success
        // word, so a failure and a timeout both throw.
        std::string state = "pending";
        VEX::Kestrel::Engine::Asset::AssetManagerPrepareCallbackSet prepare;
        prepare.OnSuccess = [&](const std::any&) { state = "prepared"; };
        prepare.OnFailure = [&](const std::string& message, const std::any&) { state = message; };
        manager->Prepare(prepare, {});
        for (int i = 0; i < 100 && state == "pending"; ++i)
        {
            player.Tick(0.016f);
        }
        Check(state == "prepared", "the asset manager was not prepared");
        Asset::UpdateCheckCallbackSet check;
        check.OnSuccess = [&](const std::any&) { state = "checked"; };
        check.OnFailure = [&](const std::string& message, const std::any&) { state = message; };
        // Asked for only once preparation has succeeded; the loop below therefore waits for state
        // to leave "prepared".
        manager->CheckUpdate(nullptr, check, {});
        for (int i = 0; i < 100 && state == "prepared"; ++i)
        {
            player.Tick(0.016f);
        }
        Check(state == "checked", "the asset manager's update check failed");
    }

    // Back to no bundle held, so the next boot reads the files again.
    void Release(Engine::Player& player)
    {
        // The two ticks give the unload request frames to be carried out in. lua_boot calls this
        // after OursBoot has returned its time, so it does not count.
        manager->RequestUnloadUnusedAssetBundles();
        player.Tick(0.016f);
        player.Tick(0.016f);
    }
};

// One boot on our side: the list, every script, Common.Main, GameMain and its Start; frames are
// ticked while loads are outstanding (none are with the memory source).
double OursBoot(LuaManager* manager, Engine::Player& player)
{
    // Drops the state of the previous boot and makes a new one. In the old state require would
    // find each module already loaded and run nothing. Both steps come before the clock starts.
    manager->Dispose();
    manager->InitLuaEnv();
    bool loaded = false;
    auto t0 = std::chrono::steady_clock::now();
    // loaded is set by the success callback, perhaps before this call returns. The failure
    // callback throws, so a failed load does not leave the loop below waiting.
    manager->LoadLuaScripts(
        LuaManager::LuaFileListFileName, [&loaded] { loaded = true; }, nullptr,
        [](const std::string& message) { throw std::runtime_error(message); });
    while (!loaded)
    {
        player.Tick(0.016f);
    }
    manager->OnInit();
    manager->StartGame();
    // The clock stops before the checks, so reading the Lua global back is not timed.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    Check(manager->HasGameStart(), "the boot did not finish");
    // Expects 998: 1,000 scripts less Common.Main and GameMain, which do not add to Loaded.
    Check(manager->luaEnv->GetGlobal<int>("Started") == kModules, "not every module ran");
    return seconds;
}

}  // namespace

// Lua states are made outside the timing on every side.
KESTREL_BENCHMARK(
    "lua_boot",
    []
    {
        // Locals are destroyed in reverse order, so the bundles go before the player they were
        // ticked with, and the scripts go last.
        Deployment deployment;
        Engine::Player player;
        BundledScripts bundles(player, *deployment.assets);
        // Fetches the manager pointer through bundles when asked. bundles is captured by reference
        // and must outlive the source.
        auto viaManager = std::make_shared<AssetManagerScriptSource>(
            [&bundles]() -> VEX::Kestrel::Engine::Asset::IAssetManager* { return bundles.manager; });
        LuaManager* manager = LuaManager::Instance();
        manager->SetScriptKeyProvider([] { return BenchKey(); });

        // Declared outside the callable that fills it. The state is made before the clock starts
        // and closed by reset after the time is taken, so neither is counted.
        std::unique_ptr<PlainBoot> plain;
        auto [ours, peer, bundled] = KestrelBench::Alternate(
            11,
            [&]
            {
                // Set anew on each run, because the third callable switches the manager to the
                // bundle source in between.
                manager->SetScriptAssetSource(deployment.assets);
                return OursBoot(manager, player);
            },
            [&]
            {
                plain = std::make_unique<PlainBoot>(*deployment.assets, BenchKey());
                auto t0 = std::chrono::steady_clock::now();
                plain->Boot();
                double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                plain.reset();
                return seconds;
            },
            [&]
            {
                manager->SetScriptAssetSource(viaManager);
                double seconds = OursBoot(manager, player);
                // Called after the time is taken; without it the next bundled boot could find its
                // bundles still in memory.
                bundles.Release(player);
                return seconds;
            });
        // Done while the scripts, the bundles and the player still exist, since the manager's last
        // script source refers to the bundles.
        manager->DestroySelf();
        auto ms = [](double seconds) { return seconds * 1e3; };
        auto r = KestrelBench::Compare("ms", "lua_State_memory_searcher", KestrelBench::Better::Lower,
                                       KestrelBench::Map(ours, ms), KestrelBench::Map(peer, ms));
        std::vector<double> viaBundles = KestrelBench::Map(bundled, ms);
        r.AddField("scripts", kScripts);
        r.AddField("MB", static_cast<double>(deployment.bytes) / 1e6);
        // The bundle route has no plain counterpart here, so its times are added as extra fields
        // and take no part in the comparison.
        r.AddField("asset_manager_bundles_ms", KestrelBench::Median(viaBundles));
        r.AddField("asset_manager_bundles_min", *std::min_element(viaBundles.begin(), viaBundles.end()));
        r.AddField("asset_manager_bundles_max", *std::max_element(viaBundles.begin(), viaBundles.end()));
        return r;
    });

KESTREL_BENCHMARK("lua_update_call",
                  []
                  {
                      Engine::Player player;
                      auto env = std::make_shared<Script::LuaEnv>();
                      // Defined before OnInit, which binds the updater to it. Adding to t gives
                      // the call a little work.
                      env->DoString("t = 0\nfunction Update(dt, udt) t = t + dt end");
                      Engine::GameObject* go = Engine::GameObject::Create("LuaUpdaterBench");
                      BenchUpdater* updater = go->AddComponent<BenchUpdater>();
                      updater->OnInit(env);
                      // With nothing bound, the loop below would time calls that never reach Lua.
                      Check(static_cast<bool>(updater->luaUpdate), "Update is not bound");

                      constexpr int kCalls = 1000000;
                      // The same state as the updater's, so both sides run the very same function
                      // and add to the same t.
                      lua_State* L = env->L();
                      lua_getglobal(L, "Update");
                      // Pops the function and stores it in the registry under an integer. The
                      // plain loop fetches it by that number and needs no lookup by name for each
                      // call.
                      const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
                      auto [ours, plain] = KestrelBench::Alternate(
                          15,
                          [&]
                          {
                              // Unlike the boots, these callables return no time of their own; the
                              // whole loop is the measured work.
                              for (int i = 0; i < kCalls; ++i)
                              {
                                  updater->Update();
                              }
                          },
                          [&]
                          {
                              for (int i = 0; i < kCalls; ++i)
                              {
                                  // lua_pcall consumes the function and its arguments, so all
                                  // three are pushed for each call. It asks for no results, so the
                                  // stack stays level over the million rounds.
                                  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
                                  lua_pushnumber(L, 0.02);
                                  lua_pushnumber(L, 0.02);
                                  if (lua_pcall(L, 2, 0, 0) != LUA_OK)
                                  {
                                      // A failed call leaves one error message, which would pile
                                      // up on the stack.
                                      lua_pop(L, 1);
                                  }
                              }
                          });
                      // The reference is released only after both sides have finished, while env
                      // still keeps the state open.
                      luaL_unref(L, LUA_REGISTRYINDEX, ref);
                      Engine::Object::DestroyImmediate(go);
                      // Seconds for the whole loop become nanoseconds for one call: 0.05 s over
                      // 1,000,000 calls is 50.
                      auto perCall = [](double seconds) { return seconds * 1e9 / kCalls; };
                      return KestrelBench::Compare("ns/call", "lua_pcall", KestrelBench::Better::Lower,
                                                   KestrelBench::Map(ours, perCall),
                                                   KestrelBench::Map(plain, perCall));
                  });
