// Resources: built-in files found by resource path and extension, made into objects by the loader
// of the asked type; bundle-wide unloading forwards to the bundle store.
#include "kestrel/engine/assets/Resources.h"

#include <filesystem>
#include <map>
#include <string_view>
#include <utility>

#include "kestrel/engine/assets/AssetBundleStore.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Demangle.h"
#include "kestrel/engine/object/JsonFile.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/rendering/ImageConversion.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/MeshFormat.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/framework/core/SafePath.h"

namespace Engine
{

namespace
{

// Turns a resource path and a type into an engine object, keeping the result for the rest of the
// run. Load picks the entry registered for exactly that type, tries its extensions in order under
// the Resources folder, and hands the bytes of the first existing file to that entry's loader.
// Loaders and finished objects share one store, built on first use, so a type beyond the built-in
// ones must be registered before it is asked for. The store owns what was loaded; callers get
// plain pointers.
struct TypeLoader
{
    std::type_index type;
    std::vector<std::string> extensions;
    Resources::Loader loader;
};

// The sprite is created from a raw pointer to its texture, so both travel in one Loaded: the
// sprite as the object, the texture as a part that must live as long. A failed decode gives an
// empty Loaded, which Load reports as an invalid file.
Resources::Loaded LoadSprite(const std::string& name, std::vector<uint8_t> bytes)
{
    auto texture = std::make_unique<Texture2D>(0, 0, name);
    if (!ImageConversion::LoadImage(*texture, bytes))
    {
        return {};
    }
    std::unique_ptr<Sprite> sprite = Sprite::Create(texture.get());
    sprite->SetName(name);
    Resources::Loaded loaded{std::move(sprite), {}};
    // Moving the unique_ptr leaves the texture at its address, so the pointer given to
    // Sprite::Create still holds.
    loaded.parts.push_back(std::move(texture));
    return loaded;
}

Resources::Loaded LoadMesh(const std::string& name, std::vector<uint8_t> bytes)
{
    return {MeshFormat::Read(name, bytes), {}};
}

Resources::Loaded LoadFont(const std::string& name, std::vector<uint8_t> bytes)
{
    return {std::make_unique<Font>(name, std::move(bytes)), {}};
}

std::string LastSegment(const std::string& path)
{
    // In "ui/icons/star" the last slash is at index 8, so substr(9) gives "star"; a path without a
    // slash is its own name.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

struct Resources::Store
{
    std::vector<TypeLoader> loaders;
    // By file and type: each file is made into an object of a type once per run.
    std::map<std::pair<std::string, std::type_index>, Loaded> loaded;
};

Resources::Store& Resources::TheStore()
{
    static Store s_Store = []
    {
        Store store;
        // The order of extensions decides between files of the same name: with both notes.json and
        // notes.txt present, a TextAsset comes from notes.json.
        store.loaders.push_back({typeid(TextAsset), {".json", ".txt", ".bytes"}, &LoadTextAsset});
        store.loaders.push_back({typeid(Sprite), {".png"}, &LoadSprite});
        store.loaders.push_back({typeid(Font), {".ttf", ".otf"}, &LoadFont});
        store.loaders.push_back({typeid(Mesh), {".mesh"}, &LoadMesh});
        return store;
    }();
    return s_Store;
}

Resources::Loaded Resources::LoadTextAsset(const std::string& name, std::vector<uint8_t> bytes)
{
    // The TextAsset constructor is private with this class as a friend; std::make_unique could not
    // reach it, hence the plain new.
    return {std::unique_ptr<Object>(new TextAsset(name, std::move(bytes))), {}};
}

Object* Resources::Load(const std::string& path, std::type_index type)
{
    // Paths come from content and scripts, so they must stay under the Resources folder.
    if (!VEX::Kestrel::Core::SafePath::IsRelative(path))
    {
        Debug::LogError("Resources.Load: refused resource path '" + path + "'.");
        return nullptr;
    }
    Store& store = TheStore();
    const TypeLoader* typeLoader = nullptr;
    for (const TypeLoader& candidate : store.loaders)
    {
        if (candidate.type == type)
        {
            typeLoader = &candidate;
            break;
        }
    }
    if (typeLoader == nullptr)
    {
        Debug::LogError("Resources.Load: no loader for type " + detail::DemangledName(type.name()) + ".");
        return nullptr;
    }
    std::filesystem::path base =
        std::filesystem::path(Application::streamingAssetsPath()) / "Resources" / path;
    for (const std::string& extension : typeLoader->extensions)
    {
        // The extension is appended as text, so a dot in the name survives: "data/v1.2" becomes
        // "data/v1.2.json".
        std::string file = base.string() + extension;
        auto key = std::make_pair(file, type);
        // The store is asked before the disk, so a file loaded earlier gives the same object even
        // if it has since changed.
        if (auto it = store.loaded.find(key); it != store.loaded.end())
        {
            return it->second.object.get();
        }
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error))
        {
            continue;
        }
        // Copied, since a loader may register another type and move the list.
        Loader loader = typeLoader->loader;
        try
        {
            std::string text = JsonFile::ReadText(file, kMaxFileBytes);
            Loaded loaded = loader(LastSegment(path), std::vector<uint8_t>(text.begin(), text.end()));
            if (!loaded.object)
            {
                Debug::LogError("Resources.Load: '" + file + "' is not a valid " +
                                detail::DemangledName(type.name()) + ".");
                // The first existing file decides: a bad one does not fall through to the next
                // extension. Nothing is stored for it, so a later Load reads it again.
                return nullptr;
            }
            Object* object = loaded.object.get();
            store.loaded.emplace(std::move(key), std::move(loaded));
            return object;
        }
        catch (const std::exception& e)
        {
            Debug::LogError("Resources.Load: cannot load '" + file + "': " + e.what());
            return nullptr;
        }
    }
    return nullptr;
}

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader)
{
    Store& store = TheStore();
    for (TypeLoader& existing : store.loaders)
    {
        if (existing.type == type)
        {
            // Objects already stored for this type stay, so the new loader serves just files that
            // have no stored object yet.
            existing.extensions = std::move(extensions);
            existing.loader = std::move(loader);
            return;
        }
    }
    store.loaders.push_back({type, std::move(extensions), std::move(loader)});
}

std::vector<std::type_index> Resources::LoaderTypes()
{
    std::vector<std::type_index> types;
    for (const TypeLoader& loader : TheStore().loaders)
    {
        types.push_back(loader.type);
    }
    return types;
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets()
{
    return AssetBundleStore::Get().UnloadUnusedAssets();
}

}  // namespace Engine
