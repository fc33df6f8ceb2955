// ResourceDestroyer: unloads a bundle the loader no longer needs, with every object loaded from it.
#pragma once

#include <any>

#include "kestrel/framework/asset/IObjectDestroyer.h"

namespace VEX::Kestrel::Engine::Asset
{

// The loader calls it when it releases an unreferenced bundle; afterwards the bundle and its
// objects read as null.
class ResourceDestroyer final : public Core::Asset::IObjectDestroyer<std::any>
{
public:
    // An empty value, a destroyed bundle or another kind of object fails with ArgumentException
    // "Invalid AssetBundle." for "obj".
    void Destroy(const std::any& obj) override;
};

}  // namespace VEX::Kestrel::Engine::Asset
