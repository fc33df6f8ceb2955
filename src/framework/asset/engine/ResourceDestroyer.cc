// ResourceDestroyer: AssetBundle::Unload(true) on a live bundle.
#include "kestrel/framework/asset/engine/ResourceDestroyer.h"

#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Engine::Asset
{

// Takes the live bundle out of the type-erased value and unloads it with its loaded objects; a
// null result throws first, so nothing is unloaded for a bad argument.
void ResourceDestroyer::Destroy(const std::any& obj)
{
    auto* bundle = AssetObjectHandle::Get<::Engine::AssetBundle>(obj);
    if (!bundle)
    {
        throw Core::ArgumentException("Invalid AssetBundle.", "obj");
    }
    bundle->Unload(true);
}

}  // namespace VEX::Kestrel::Engine::Asset
