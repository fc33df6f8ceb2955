// Resources: the engine's built-in resources of the app package, and its operations on all
// loaded assets at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "kestrel/engine/assets/AsyncOperation.h"
#include "kestrel/engine/object/Object.h"

namespace Engine
{

// Stands for the engine's resource loading. A built-in resource is a file under
// <Application::streamingAssetsPath()>/Resources/, named by its resource path plus an extension
// that says what it is: ".json", ".txt", ".bytes" a TextAsset; ".png" a Sprite (its Texture2D
// decoded from the PNG); ".ttf", ".otf" a Font; ".mesh" a Mesh (layout in MeshFormat.h). Other
// types come from loaders registered here (a package's font asset registers its own). Loaded
// resources live for the rest of the run; loading the same file as the same type again gives the
// same object. Main thread only.
class Resources
{
public:
    Resources() = delete;

    // Built-in files larger than this are refused.
    static constexpr size_t kMaxFileBytes = 64 * 1024 * 1024;

    // What a loader makes of a file: the resource, and the objects it refers to (a sprite's
    // texture), which live as long as it does.
    struct Loaded
    {
        std::unique_ptr<Object> object;
        std::vector<std::unique_ptr<Object>> parts;
    };

    // Turns the bytes of a built-in file into an object of the loader's type; `name` is the last
    // segment of the resource path. No object, or a throw, when the bytes are not such an object.
    using Loader = std::function<Loaded(const std::string& name, std::vector<uint8_t> bytes)>;

    // The resource at `path` ("/"-separated, relative to the Resources folder, no extension) as
    // an object of exactly `type`: the file with the first of the type's extensions that exists.
    // Null when there is none, when no loader knows the type, or when the path is not a safe
    // relative path; a file that cannot be read or decoded gives null and an error entry.
    static Object* Load(const std::string& path, std::type_index type);

    template <class T>
    static T* Load(const std::string& path)
    {
        return static_cast<T*>(Load(path, std::type_index(typeid(T))));
    }

    // Files with these extensions (with the leading ".", tried in order) become objects of `type`
    // through `loader`. Registering a type again replaces its loader.
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);

    // The same for a `make` that turns (name, bytes) into a std::unique_ptr<T> of its own.
    template <class T, class Make>
    static void RegisterLoader(std::vector<std::string> extensions, Make make)
    {
        RegisterLoader(std::type_index(typeid(T)), std::move(extensions),
                       [make = std::move(make)](const std::string& name, std::vector<uint8_t> bytes) -> Loaded
                       {
                           std::unique_ptr<T> made = make(name, std::move(bytes));
                           return Loaded{std::move(made), {}};
                       });
    }

    // The types that Load knows, in registration order (the built-in ones first).
    static std::vector<std::type_index> LoaderTypes();

    // In a later frame, destroys every object loaded from a bundle (or left behind by an unloaded
    // bundle) that nothing holds a Ref to. Bundles and built-in resources stay. Main thread only.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

private:
    struct Store;

    // The loaders (the built-in ones made on first use) and what they loaded.
    static Store& TheStore();
    // The built-in loader of text assets, whose constructor only the engine may call.
    static Loaded LoadTextAsset(const std::string& name, std::vector<uint8_t> bytes);
};

}  // namespace Engine
