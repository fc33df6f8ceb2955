// WillCacheToLocalImageList: the cache folder, the per-image loads and the PNG writes.
#include "kestrel/shell/WillCacheToLocalImageList.h"

#include <exception>
#include <filesystem>
#include <memory>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SafePath.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/shell/AssetExtension.h"

namespace KTOV_Lumen::Slot
{

namespace
{

namespace fs = std::filesystem;
namespace Core = VEX::Kestrel::Core;
using ::Engine::Debug;
using AssetAccessorPtr = std::shared_ptr<Core::Asset::IAssetAccessor>;

// Saves texture assets as PNG files in one folder and reports which of them are there.
// CacheImagesLocal remembers the requested map, filters it and starts a load for each image still
// needed; OnLoaded later encodes the texture, writes the file and gives the accessor back.
// GetHaveCacheImagePathMap compares the folder's files with the remembered map, so its result
// grows as loads finish. The AssetExtension source is shared by all instances and must be set
// before an image needs loading.
constexpr const char* kExtension = ".png";

std::function<AssetExtension*()>& Source()
{
    // A function-local static is built on first use, so the source can be set from any place
    // without depending on the order in which globals are initialised.
    static std::function<AssetExtension*()> source;
    return source;
}

// Names come from Lua and become file names: nothing that could leave the folder.
bool IsPlainFileName(const std::string& name)
{
    // The last test looks for ".." anywhere, so "a..b" is refused too, while a single dot as in
    // "a.b" is allowed.
    return Core::SafePath::IsRelative(name) && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos;
}

// In one step, so no half-written PNG ever carries the name; a cached image can always be made
// again, so it is not synced.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    Core::AtomicFileWriter(Core::FileSyncPolicy::Cache).Write(path.string(), bytes);
}

void OnLoaded(AssetExtension* assets, const fs::path& filePath, const std::string& assetPath,
              const AssetAccessorPtr& accessor)
{
    // Errors from the cast, the encoding or the write are logged here instead of leaving the load
    // callback, so the accessor is given back after a failure as well.
    try
    {
        const auto* texture =
            VEX::Kestrel::Engine::Asset::AssetObjectHandle::Get<::Engine::Texture2D>(accessor->AssetObject());
        if (texture == nullptr)
        {
            throw Core::InvalidCastException("The asset is not a texture.");
        }
        // The texture is reached through the accessor, so encoding and writing are finished before
        // UnloadAsset is called.
        WriteFile(filePath, ::Engine::ImageConversion::EncodeToPNG(*texture));
    }
    catch (const std::exception& e)
    {
        Debug::LogError("Load asset fail for " + assetPath + " : " + e.what());
    }
    assets->UnloadAsset(accessor);
}

}  // namespace

void WillCacheToLocalImageList::SetAssetExtensionSource(std::function<AssetExtension*()> source)
{
    Source() = std::move(source);
}

void WillCacheToLocalImageList::Awake()
{
    // Only the path is set; the folder itself is made by CacheImagesLocal. Running this again
    // discards a path given to SetImageCacheFolderPath.
    _imageCacheFolderPath = (fs::path(::Engine::Application::temporaryCachePath()) / "CacheImage").string();
}

void WillCacheToLocalImageList::CacheImagesLocal(const std::optional<ImageMap>& cacheImageMap,
                                                 bool bForceLoad)
{
    if (!cacheImageMap)
    {
        Debug::LogWarning("input cacheImageMap is invalid !");
        return;
    }
    // Replaces the earlier map as a whole, so images of a previous call are no longer reported
    // even if their files remain. A null map returns above and leaves the earlier one in force.
    _willCacheImageMap = cacheImageMap;
    const fs::path folder(_imageCacheFolderPath);
    // Creates missing parent folders too and accepts a folder that already exists; any other
    // failure throws before a load has started.
    fs::create_directories(folder);

    for (const auto& [imageName, assetPath] : *_willCacheImageMap)
    {
        if (assetPath.empty())
        {
            continue;
        }
        if (!IsPlainFileName(imageName))
        {
            Debug::LogWarning("[CacheImagesLocal] Invalid image name for " + assetPath);
            continue;
        }
        // The extension is appended, not substituted: "a.b" becomes "a.b.png", and the stem taken
        // in GetHaveCacheImagePathMap gives "a.b" back.
        const fs::path filePath = folder / (imageName + kExtension);
        if (fs::exists(filePath))
        {
            if (!bForceLoad)
            {
                continue;
            }
            // Removing the old file now keeps GetHaveCacheImagePathMap from reporting the outdated
            // image while the new load is running.
            fs::remove(filePath);
        }
        // Asked anew for each image that needs loading, so a call whose files are all present
        // works without an AssetExtension.
        AssetExtension* assets = Source() ? Source()() : nullptr;
        if (assets == nullptr)
        {
            throw Core::InvalidOperationException("Not set.");
        }
        if (!assets->CheckAssetExist(assetPath))
        {
            Debug::LogWarning("[CacheImagesLocal] Cant find sprite for " + assetPath);
            continue;
        }
        // The callbacks copy the paths, since a load can end after this loop has moved on. They
        // hold nothing of the component itself, but they do use the assets pointer, which must
        // stay valid until the load ends.
        assets->LoadAsset(
            assetPath,
            [assets, filePath, assetPath = assetPath](const AssetAccessorPtr& accessor, const std::any&)
            { OnLoaded(assets, filePath, assetPath, accessor); },
            [assets, assetPath = assetPath](const AssetAccessorPtr& accessor, const std::string& errorMessage,
                                            const std::any&)
            {
                Debug::LogError("Load asset fail for " + assetPath + " : " + errorMessage);
                // A failed load still holds its accessor until it is given back.
                assets->UnloadAsset(accessor);
            },
            std::any());
    }
}

std::optional<WillCacheToLocalImageList::ImageMap> WillCacheToLocalImageList::GetHaveCacheImagePathMap() const
{
    const fs::path folder(_imageCacheFolderPath);
    if (!fs::is_directory(folder))
    {
        // Null means there is no folder; an empty map means the folder exists but holds none of
        // the wanted images.
        return std::nullopt;
    }
    ImageMap found;
    if (!_willCacheImageMap)
    {
        return found;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const fs::path& path = entry.path();
        // The comparison is case-sensitive, so "a.PNG" is passed over. A file named just ".png"
        // has no extension by the rules of std::filesystem and is passed over too.
        if (!entry.is_regular_file() || path.extension() != kExtension)
        {
            continue;
        }
        const std::string name = path.stem().string();
        if (!name.empty() && _willCacheImageMap->contains(name))
        {
            found.emplace(name, fs::absolute(path).string());
        }
    }
    return found;
}

}  // namespace KTOV_Lumen::Slot
