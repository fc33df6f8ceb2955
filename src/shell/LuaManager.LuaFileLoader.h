// LuaManager::LuaFileLoader: loads script lists and their script files, deciphers each file once
// and holds it until require takes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "kestrel/shell/IScriptAssetSource.h"
#include "kestrel/shell/LuaManager.h"

// One per host, made by the first LoadLuaScripts and dropped by Dispose. Each list load keeps its
// own callbacks and counts, so loads in flight at the same time never mix them; the asset
// callbacks hold the loader weakly, so files arriving after it was dropped are released unheld.
class LuaManager::LuaFileLoader : public std::enable_shared_from_this<LuaManager::LuaFileLoader>
{
public:
    LuaFileLoader(std::shared_ptr<IScriptAssetSource> assetManager, KeyProvider keyProvider);

    // Loads the list at fileListAssetPath, then every script it names, all requested at once.
    void Load(const std::string& fileListAssetPath, std::function<void()> onSuccess,
              std::function<void(int, int)> onProgress, std::function<void(const std::string&)> onFailure);

    // The held file of that asset path, forgotten as it is handed out; nothing when not held.
    std::optional<std::vector<uint8_t>> RequireLuaFileContent(const std::string& luaFileAssetPath);
    void Clear();

    // Script asset path (as the asset layer reported it) to deciphered bytes.
    const std::unordered_map<std::string, std::vector<uint8_t>>& LuaFiles() const { return m_LuaFiles; }

    // The entries of a list asset: its UTF-8 lines up to the first empty one.
    static std::vector<std::string> ReadListEntries(std::span<const uint8_t> bytes);

private:
    // One LoadLuaScripts call.
    struct ListLoad
    {
        std::string fileListAssetPath;
        std::function<void()> onSuccess;
        std::function<void(int, int)> onProgress;
        std::function<void(const std::string&)> onFailure;
        int luaFileRemainingCount = 0;
        int luaFileTotalCount = 0;
    };

    void OnLoadLuaFileListSuccess(const std::shared_ptr<ListLoad>& load, std::vector<uint8_t> bytes);
    void OnLoadLuaFileSuccess(const std::shared_ptr<ListLoad>& load, const std::string& assetPath,
                              std::vector<uint8_t> bytes);
    static void OnLoadFailure(const std::shared_ptr<ListLoad>& load, const std::string& errorMessage);
    // The key as the provider gives it; throws with a message that never shows key bytes.
    std::vector<uint8_t> ScriptKey() const;

    std::shared_ptr<IScriptAssetSource> m_AssetManager;
    KeyProvider m_KeyProvider;
    std::unordered_map<std::string, std::vector<uint8_t>> m_LuaFiles;
};
