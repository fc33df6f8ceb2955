// LuaManager::LuaFileLoader: list parsing, per-load counting, deciphering and the held files.
#include "kestrel/shell/LuaManager.LuaFileLoader.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"

using VEX::Kestrel::Engine::Log;

LuaManager::LuaFileLoader::LuaFileLoader(std::shared_ptr<IScriptAssetSource> assetManager,
                                         KeyProvider keyProvider)
    : m_AssetManager(std::move(assetManager)), m_KeyProvider(std::move(keyProvider))
{
}

void LuaManager::LuaFileLoader::Load(const std::string& fileListAssetPath, std::function<void()> onSuccess,
                                     std::function<void(int, int)> onProgress,
                                     std::function<void(const std::string&)> onFailure)
{
    // The callbacks and counts live in a shared object that each asset callback captures, so they
    // last until the final answer, however late it comes.
    auto load = std::make_shared<ListLoad>();
    load->fileListAssetPath = fileListAssetPath;
    load->onSuccess = std::move(onSuccess);
    load->onProgress = std::move(onProgress);
    load->onFailure = std::move(onFailure);

    // This needs the loader to be owned by a shared_ptr; otherwise the weak pointer is empty and
    // the callbacks do nothing.
    std::weak_ptr<LuaFileLoader> weak = weak_from_this();
    IScriptAssetSource::CallbackSet callbacks;
    callbacks.OnSuccess = [weak, load](const std::string&, std::vector<uint8_t> bytes)
    {
        if (auto self = weak.lock())
        {
            self->OnLoadLuaFileListSuccess(load, std::move(bytes));
        }
    };
    callbacks.OnFailure = [weak, load](const std::string&, const std::string& errorMessage)
    {
        // OnLoadFailure is static and needs no loader, but the check keeps a dropped loader's load
        // from still reporting to its caller.
        if (weak.lock())
        {
            OnLoadFailure(load, errorMessage);
        }
    };
    m_AssetManager->LoadTextAsset(fileListAssetPath, std::move(callbacks));
}

std::optional<std::vector<uint8_t>> LuaManager::LuaFileLoader::RequireLuaFileContent(
    const std::string& luaFileAssetPath)
{
    auto it = m_LuaFiles.find(luaFileAssetPath);
    if (it == m_LuaFiles.end())
    {
        return std::nullopt;
    }
    // The bytes are moved out before the erase destroys the entry. A second call for the same path
    // finds nothing until the file is loaded again.
    std::vector<uint8_t> bytes = std::move(it->second);
    m_LuaFiles.erase(it);
    return bytes;
}

void LuaManager::LuaFileLoader::Clear()
{
    // Only files held now are dropped; loads still in flight go on and store theirs when they
    // arrive.
    m_LuaFiles.clear();
}

std::vector<std::string> LuaManager::LuaFileLoader::ReadListEntries(std::span<const uint8_t> bytes)
{
    static constexpr uint8_t kBom[] = {0xEF, 0xBB, 0xBF};
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A UTF-8 byte order mark would otherwise become part of the first path.
    if (bytes.size() >= 3 && std::equal(kBom, kBom + 3, bytes.begin()))
    {
        text.remove_prefix(3);
    }
    // Lines end at "\n", "\r\n" or "\r"; a final terminator starts no further line.
    std::vector<std::string> entries;
    while (!text.empty())
    {
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        // An empty line ends the list, so "a\n\nb" gives only "a", and a list that starts with a
        // line break gives no entries.
        if (line.empty())
        {
            break;
        }
        entries.emplace_back(line);
        if (end == std::string_view::npos)
        {
            break;
        }
        // "\r\n" has to be skipped as one terminator, or the "\n" left over would read as an empty
        // line and end the list. For "a\r\nb", end is 1 and next is 3, leaving "b".
        const size_t next =
            (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    return entries;
}

void LuaManager::LuaFileLoader::OnLoadLuaFileListSuccess(const std::shared_ptr<ListLoad>& load,
                                                         std::vector<uint8_t> bytes)
{
    // A callback of this load may drop the loader while the requests below are being made.
    const std::shared_ptr<LuaFileLoader> keepAlive = shared_from_this();
    const std::vector<std::string> entries = ReadListEntries(bytes);
    // Both counts are set before the first request, since a source that answers at once would
    // already count down inside the loop. A path listed twice is requested and counted twice.
    load->luaFileRemainingCount = load->luaFileTotalCount = static_cast<int>(entries.size());
    if (entries.empty())
    {
        // Nothing will arrive, so nothing else would ever finish this load.
        if (load->onSuccess)
        {
            load->onSuccess();
        }
        return;
    }
    // The callbacks capture this weak pointer and not keepAlive, so pending requests do not keep
    // the loader alive after this method returns.
    std::weak_ptr<LuaFileLoader> weak = keepAlive;
    for (const std::string& entry : entries)
    {
        IScriptAssetSource::CallbackSet callbacks;
        callbacks.OnSuccess = [weak, load](const std::string& assetPath, std::vector<uint8_t> fileBytes)
        {
            if (auto self = weak.lock())
            {
                self->OnLoadLuaFileSuccess(load, assetPath, std::move(fileBytes));
            }
        };
        callbacks.OnFailure = [weak, load](const std::string&, const std::string& errorMessage)
        {
            if (weak.lock())
            {
                OnLoadFailure(load, errorMessage);
            }
        };
        m_AssetManager->LoadTextAsset(entry, std::move(callbacks));
    }
}

void LuaManager::LuaFileLoader::OnLoadLuaFileSuccess(const std::shared_ptr<ListLoad>& load,
                                                     const std::string& assetPath, std::vector<uint8_t> bytes)
{
    std::vector<uint8_t> key;
    // Without a usable key the file is not stored and the remaining count stays as it is, so this
    // load reports the failure and does not reach onSuccess.
    try
    {
        key = ScriptKey();
    }
    catch (const std::exception& e)
    {
        OnLoadFailure(load, "Cannot decipher the script '" + assetPath + "': " + e.what());
        return;
    }
    ApplyScriptKey(bytes, key);
    // When the path is already held, try_emplace leaves bytes unmoved, which is why they can still
    // be moved into the existing entry below.
    auto [it, inserted] = m_LuaFiles.try_emplace(assetPath, std::move(bytes));
    if (!inserted)
    {
        Log::Warning("[LuaFileLoader OnLoadLuaFileSuccess] The script '" + assetPath +
                     "' is already held; it is replaced by the new copy.");
        it->second = std::move(bytes);
    }
    // Progress is reported before this file is counted, so for three files the calls get (0, 3),
    // (1, 3) and (2, 3); onSuccess marks the end.
    if (load->onProgress)
    {
        load->onProgress(load->luaFileTotalCount - load->luaFileRemainingCount, load->luaFileTotalCount);
    }
    // The decrement stands first in the condition so that it happens even when no onSuccess was
    // given.
    if (--load->luaFileRemainingCount == 0 && load->onSuccess)
    {
        load->onSuccess();
    }
}

// Runs once for each failed request, so one load can report several failures. A failed file is not
// counted down, which keeps onSuccess from running for that load.
void LuaManager::LuaFileLoader::OnLoadFailure(const std::shared_ptr<ListLoad>& load,
                                              const std::string& errorMessage)
{
    if (load->onFailure)
    {
        load->onFailure(errorMessage);
    }
}

// The provider is asked again for each file and the key is not kept in the loader. A key of the
// wrong length is refused here, before it can reach ApplyScriptKey.
std::vector<uint8_t> LuaManager::LuaFileLoader::ScriptKey() const
{
    if (!m_KeyProvider)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("The script key provider is not set.");
    }
    std::vector<uint8_t> key = m_KeyProvider();
    if (key.size() != kScriptKeyLength)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("The script key is not 31 bytes long.");
    }
    return key;
}
