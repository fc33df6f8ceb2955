// LuaManager: the host of the game's Lua VM: script loading, require mapping, the game's start,
// the per-frame tick and the guarded entry SafeDoString.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/shell/ComponentSingleton.h"
#include "kestrel/shell/IScriptAssetSource.h"

namespace Script
{
class LuaEnv;
}

class LuaUpdater;

// Creates the VM with its require loader and the built-in modules "pb" and "rapidjson", loads and
// deciphers every script of a script list before the game starts, and forwards Escape, focus,
// pause and quit to Lua once the game has started. Main thread only.
//
// Deployment format (the content pipeline writes it so):
// - The script list is the plain text asset "Assets/LuaScripts/" + list name: UTF-8 lines (a
//   leading byte-order mark is skipped), one full script asset path each, up to the first empty
//   line; the rest is ignored.
// - Module a.b is the asset "Assets/LuaScripts/a/b.lua.bytes"; its chunk is named "@a/b.lua".
// - A script asset is the Lua source (or precompiled chunk) enciphered with the 31-byte script
//   key by repeating-key XOR: byte i is XORed with key byte i % 31 (the same operation deciphers).
//   The key comes from the key provider (the deployment's secret) and is never logged.
class LuaManager final : public ComponentSingleton<LuaManager>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h):
    // CS.LuaManager.Instance, the host's operations, its constants, and its VM as an opaque object.
    template <class D>
    static void Describe(D& d);

    // The script key's source, asked once per script file; it returns the 31 key bytes.
    using KeyProvider = std::function<std::vector<uint8_t>()>;

    static constexpr const char* LuaScriptsFolder = "Assets/LuaScripts";
    static constexpr const char* LuaFileRenameSuffix = ".bytes";
    static constexpr const char* LuaFileListFileName = "list.txt";
    static constexpr size_t kScriptKeyLength = 31;

    // The VM; null before Init and after Dispose.
    std::shared_ptr<Script::LuaEnv> luaEnv;

    // The script cipher: XORs byte i with key byte i % key.size(); the same call enciphers (the
    // content pipeline) and deciphers (the loader).
    static void ApplyScriptKey(std::span<uint8_t> bytes, std::span<const uint8_t> key);

    // Wiring by the composition root, before the first LoadLuaScripts.
    void SetScriptAssetSource(std::shared_ptr<IScriptAssetSource> source);
    void SetScriptKeyProvider(KeyProvider provider);
    // Runs on every new VM (at Init and at Restart), after the built-in modules are added: the
    // composition root exposes the libraries' classes to Lua through it. Process-wide, because the
    // first VM is made when the singleton is created; set it before that.
    using EnvInitializer = std::function<void(Script::LuaEnv&)>;
    static void SetEnvInitializer(EnvInitializer initializer);

    // True from the end of StartGame until Dispose.
    bool HasGameStart() const { return m_HasGameStart; }
    // Never assigned by the system.
    const std::string& AssetbundleName() const { return m_AssetbundleName; }

    void Init() override;
    void InitLuaEnv();
    std::shared_ptr<Script::LuaEnv> GetLuaEnv() const { return luaEnv; }
    // The open VM of the Lua host when both exist, else null; asking never creates the host.
    static std::shared_ptr<Script::LuaEnv> FindOpenLuaEnv();

    // Loads the list "Assets/LuaScripts/" + listFileName and every script in it. onProgress gets
    // (files arrived before this one, files listed) per file; onSuccess follows the last file (at
    // once for an empty list); onFailure gets the asset layer's message of the list or of a script
    // (or why a script could not be deciphered), after which onSuccess never comes. Each call has
    // callbacks and counts of its own; files of every call are held until required. Throws
    // InvalidOperationException when no script asset source is set.
    void LoadLuaScripts(const std::string& listFileName, std::function<void()> onSuccess,
                        std::function<void(int, int)> onProgress,
                        std::function<void(const std::string&)> onFailure);

    // Requires "Common.Main" and binds the updater; nothing without a VM.
    void OnInit();
    // Requires "GameMain", runs "GameMain.Start()", then HasGameStart becomes true (also when
    // those failed; their errors are logged). Nothing without a VM.
    void StartGame();
    void LoadScript(const std::string& scriptName);
    // Forgets the module, loads the script lists again (the host hands each file out once) and
    // requires it once they have arrived; a failing list is logged and the module stays unloaded.
    void ReloadScript(const std::string& scriptName);
    // Runs scriptContent as the chunk "chunk" in the global environment; an error is logged, never
    // thrown. Nothing without a VM.
    void SafeDoString(const std::string& scriptContent);
    // Runs "HotfixMain.Start()" after requiring "Lua.HotfixMain", reloaded (as ReloadScript) when
    // restart is true, after "HotfixMain.Stop()". Nothing without a VM.
    void StartHotfix(bool restart);
    void StopHotfix();
    // Stops the hot fix, disposes, makes a new VM, loads the script lists again and then runs
    // OnInit.
    void Restart();
    // Unbinds the updater, closes the VM, drops the loader with its files; list loads in flight
    // are abandoned (their files are released as they arrive, their callbacks not called).
    void Dispose() override;

    // The require loader: rewrites a.b (or a/b) to a/b.lua and hands out the held file
    // "Assets/LuaScripts/a/b.lua.bytes" once; nothing when it is not held.
    std::optional<std::vector<uint8_t>> CustomLoader(std::string& moduleName);

protected:
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnApplicationQuit() override;

private:
    class LuaFileLoader;

    static constexpr const char* commonMainScriptName = "Common.Main";
    static constexpr const char* gameMainScriptName = "GameMain";
    static constexpr const char* hotfixMainScriptName = "Lua.HotfixMain";

    // Loads every script list loaded so far again, then runs then (at once when there is none).
    void ReloadScriptLists(std::function<void()> then, const char* caller);
    void ReloadScriptThen(const std::string& scriptName, std::function<void()> then);

    ::Engine::Ref<LuaUpdater> luaUpdater;
    std::shared_ptr<LuaFileLoader> loader;
    bool m_HasGameStart = false;
    std::string m_AssetbundleName;
    std::shared_ptr<IScriptAssetSource> m_ScriptAssetSource;
    KeyProvider m_KeyProvider;
    static EnvInitializer& EnvInitializerSlot();
    // Every list name given to LoadLuaScripts, once each, in first-load order.
    std::vector<std::string> m_ScriptLists;
};
