// AssetManagerScriptSource: LoadAsset, copy the text asset's bytes, UnloadAsset, report.
#include "kestrel/shell/AssetManagerScriptSource.h"

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/LoadAssetCallbackSet.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/asset/engine/IAssetManager.h"

using VEX::Kestrel::Core::Asset::IAssetAccessor;
using VEX::Kestrel::Core::Asset::LoadAssetCallbackSet;
using VEX::Kestrel::Engine::Asset::AssetObjectHandle;
using VEX::Kestrel::Engine::Asset::IAssetManager;

// Loads a text asset through the asset manager and reports its bytes or an error message to the
// host. Both handlers copy what they need, unload the accessor and only then call the host. The
// shared flag links them to the catch block, which uses it to tell a refused load from an error
// thrown after a report began.
AssetManagerScriptSource::AssetManagerScriptSource(AssetManagerGetter getAssetManager)
    : m_GetAssetManager(std::move(getAssetManager))
{
}

void AssetManagerScriptSource::LoadTextAsset(const std::string& assetPath, CallbackSet callbacks)
{
    // Calling an empty std::function throws, so the getter is tested first; an empty getter and a
    // null manager end in the same failure report.
    IAssetManager* manager = m_GetAssetManager ? m_GetAssetManager() : nullptr;
    if (manager == nullptr)
    {
        callbacks.OnFailure(assetPath, "There is no asset manager to load '" + assetPath + "' with.");
        return;
    }
    // Set once a report went out, so a refusal is told apart from an error of the host's callback.
    auto reported = std::make_shared<bool>(false);
    // The handlers capture this copy and not the source object, so they do not depend on its
    // lifetime. Unloading asks for the manager again, since it may be gone by then.
    AssetManagerGetter getManager = m_GetAssetManager;
    auto unload = [getManager](const std::shared_ptr<IAssetAccessor>& accessor)
    {
        IAssetManager* current = getManager();
        if (accessor && current != nullptr)
        {
            current->UnloadAsset(accessor);
        }
    };

    LoadAssetCallbackSet set;
    set.OnSuccess =
        [callbacks, unload, reported](const std::shared_ptr<IAssetAccessor>& accessor, const std::any&)
    {
        *reported = true;
        // The accessor is reused once unloaded: everything needed is copied first.
        const std::string path = accessor->AssetPath();
        const auto* text = AssetObjectHandle::Get<::Engine::TextAsset>(accessor->AssetObject());
        std::vector<uint8_t> bytes;
        if (text != nullptr)
        {
            bytes = text->bytes();
        }
        unload(accessor);
        // After the unload the pointer is only compared with null; the asset itself is not read
        // again.
        if (text == nullptr)
        {
            callbacks.OnFailure(path, "The asset '" + path + "' is not a text asset.");
            return;
        }
        callbacks.OnSuccess(path, std::move(bytes));
    };
    set.OnFailure = [callbacks, unload, reported, assetPath](const std::shared_ptr<IAssetAccessor>& accessor,
                                                             const std::string& errorMessage, const std::any&)
    {
        *reported = true;
        const std::string path = accessor ? accessor->AssetPath() : assetPath;
        unload(accessor);
        // With no accessor, or one whose path is empty, the host still gets the path it asked for.
        callbacks.OnFailure(path.empty() ? assetPath : path, errorMessage);
    };
    try
    {
        manager->LoadAsset(assetPath, set, std::any());
    }
    catch (const std::exception& e)
    {
        // Reporting here as well would give the host a second result for one load, so an error
        // raised after a handler started goes on to the caller.
        if (*reported)
        {
            throw;
        }
        callbacks.OnFailure(assetPath, e.what());
    }
}
