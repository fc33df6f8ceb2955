// FakeScriptAssets: script assets in memory, delivered at once or when a test says so.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/shell/IScriptAssetSource.h"
#include "kestrel/shell/LuaManager.h"

namespace ShellTest
{

// A 31-byte key made for the tests; the deployment's own key never appears in the repository.
inline std::vector<uint8_t> TestKey()
{
    std::vector<uint8_t> key(31);
    for (size_t i = 0; i < key.size(); ++i)
    {
        key[i] = static_cast<uint8_t>(0x5A + 37 * i);
    }
    return key;
}

inline std::vector<uint8_t> Encipher(const std::string& text, const std::vector<uint8_t>& key)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    LuaManager::ApplyScriptKey(bytes, key);
    return bytes;
}

class FakeScriptAssets : public IScriptAssetSource
{
public:
    // Deliver requests inside LoadTextAsset, or hold them for Deliver.
    bool immediate = true;
    std::map<std::string, std::vector<uint8_t>> assets;
    std::map<std::string, std::string> failures;
    // Every path asked for, in order.
    std::vector<std::string> requested;
    std::vector<std::pair<std::string, CallbackSet>> pending;

    void SetList(const std::string& name, const std::string& text)
    {
        assets["Assets/LuaScripts/" + name] = std::vector<uint8_t>(text.begin(), text.end());
    }
    // A script at its full asset path, enciphered with the test key.
    void SetScript(const std::string& assetPath, const std::string& source)
    {
        assets[assetPath] = Encipher(source, TestKey());
    }
    // A module's script (a.b goes to Assets/LuaScripts/a/b.lua.bytes).
    void SetModule(std::string module, const std::string& source)
    {
        for (char& c : module)
        {
            if (c == '.')
            {
                c = '/';
            }
        }
        SetScript(ModulePath(module), source);
    }
    static std::string ModulePath(const std::string& slashed)
    {
        return "Assets/LuaScripts/" + slashed + ".lua.bytes";
    }

    void LoadTextAsset(const std::string& assetPath, CallbackSet callbacks) override
    {
        requested.push_back(assetPath);
        if (immediate)
        {
            Complete(assetPath, callbacks);
        }
        else
        {
            pending.emplace_back(assetPath, std::move(callbacks));
        }
    }

    // Completes the held request for assetPath (the first one, if several).
    void Deliver(const std::string& assetPath)
    {
        for (auto it = pending.begin(); it != pending.end(); ++it)
        {
            if (it->first == assetPath)
            {
                auto request = std::move(*it);
                pending.erase(it);
                Complete(request.first, request.second);
                return;
            }
        }
        throw std::logic_error("no request for " + assetPath);
    }

    void DeliverAll()
    {
        while (!pending.empty())
        {
            Deliver(pending.front().first);
        }
    }

private:
    void Complete(const std::string& assetPath, const CallbackSet& callbacks)
    {
        if (auto failure = failures.find(assetPath); failure != failures.end())
        {
            callbacks.OnFailure(assetPath, failure->second);
            return;
        }
        auto asset = assets.find(assetPath);
        if (asset == assets.end())
        {
            callbacks.OnFailure(assetPath, "Cannot find asset '" + assetPath + "'.");
            return;
        }
        callbacks.OnSuccess(assetPath, asset->second);
    }
};

}  // namespace ShellTest
