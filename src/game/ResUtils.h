// ResUtils: the run-long cache in front of the engine's built-in resources, misses included.
#pragma once

#include <string>
#include <typeindex>
#include <unordered_map>

#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"

// Each resource path is loaded at most once per run: the first request for a path decides what
// every later request for it gets, also when that load found nothing. Main thread only.
class ResUtils
{
public:
    ResUtils() = delete;

    using Dictionary = std::unordered_map<std::string, ::Engine::Ref<::Engine::Object>>;

    // Resource path -> what its first request loaded (a null handle for a miss); never shrinks.
    static Dictionary& ResDict();

    // The cached object of the path, else the built-in resource of that path and type, loaded,
    // cached and returned; null when there is none.
    static ::Engine::Object* GetResource(const std::string& name, std::type_index resType);

    // The same for T: a cached object only when it is a T; a fresh load asks for a T.
    template <class T>
    static T* GetResource(const std::string& path)
    {
        Dictionary& dict = ResDict();
        if (auto it = dict.find(path); it != dict.end())
        {
            return dynamic_cast<T*>(it->second.Get());
        }
        T* loaded = ::Engine::Resources::Load<T>(path);
        dict.emplace(path, ::Engine::Ref<::Engine::Object>(loaded));
        return loaded;
    }
};
