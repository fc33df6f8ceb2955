// WillCacheToLocalImageList: texture assets written as PNG files into a local image-cache folder.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "kestrel/engine/object/ScriptBehaviour.h"

namespace KTOV_Lumen::Slot
{

class AssetExtension;

// One "<image name>.png" per image, directly in the cache folder; reports which of the images of
// the last CacheImagesLocal call have a file. Loads go through the app's AssetExtension (see
// SetAssetExtensionSource). Main thread only.
class WillCacheToLocalImageList final : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Method("Awake", &WillCacheToLocalImageList::Awake)
            .Method("CacheImagesLocal", &WillCacheToLocalImageList::CacheImagesLocal)
            .Method("GetHaveCacheImagePathMap", &WillCacheToLocalImageList::GetHaveCacheImagePathMap)
            .Method("SetImageCacheFolderPath", &WillCacheToLocalImageList::SetImageCacheFolderPath)
            .Method("GetImageCacheFolderPath", &WillCacheToLocalImageList::GetImageCacheFolderPath);
    }

    // Image name to texture asset path.
    using ImageMap = std::map<std::string, std::string>;

    // Where every instance finds the app's AssetExtension (the composition root's); it may answer
    // null while there is none.
    static void SetAssetExtensionSource(std::function<AssetExtension*()> source);

    // Resets the cache folder to the temporary cache path combined with "CacheImage"; runs when the
    // component is created, and Lua may run it again.
    void Awake() override;

    // Writes a PNG file for each image whose file is missing (all of them, replacing the files,
    // with bForceLoad). Image names must be plain file names: one with "/", "\\", "..", a NUL or
    // nothing in it is skipped with a warning. The loads run concurrently; files appear as the
    // assets arrive. InvalidOperationException "Not set." when an image needs loading and there is
    // no AssetExtension.
    void CacheImagesLocal(const std::optional<ImageMap>& cacheImageMap, bool bForceLoad);

    // Image name to full file path for each ".png" file directly in the cache folder whose name is
    // a key of the last CacheImagesLocal map (so none before the first call); null when the
    // folder does not exist.
    std::optional<ImageMap> GetHaveCacheImagePathMap() const;

    void SetImageCacheFolderPath(std::string path) { _imageCacheFolderPath = std::move(path); }
    const std::string& GetImageCacheFolderPath() const { return _imageCacheFolderPath; }

private:
    std::optional<ImageMap> _willCacheImageMap;
    std::string _imageCacheFolderPath;
};

}  // namespace KTOV_Lumen::Slot
