// AssetObjectHandle: how engine objects travel through the engine-free loader inside a std::any.
#pragma once

#include <any>

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"

namespace VEX::Kestrel::Engine::Asset
{

// The loader keeps bundles and assets as opaque values; on the engine side each is an
// Engine::Ref<Engine::Object>, so a destroyed object reads as null rather than dangling.
class AssetObjectHandle
{
public:
    AssetObjectHandle() = delete;

    // An empty value for null.
    static std::any Wrap(::Engine::Object* object)
    {
        return object ? std::any(::Engine::Ref<::Engine::Object>(object)) : std::any();
    }

    // The live object of type T that the value holds, else null (empty, destroyed, another type).
    template <class T = ::Engine::Object>
    static T* Get(const std::any& value)
    {
        const auto* ref = std::any_cast<::Engine::Ref<::Engine::Object>>(&value);
        return ref ? dynamic_cast<T*>(ref->Get()) : nullptr;
    }
};

}  // namespace VEX::Kestrel::Engine::Asset
