// IAssetLoadingTaskImpl: the engine's load of one named asset from a loaded bundle.
#pragma once

#include <any>
#include <string>

#include "kestrel/framework/asset/ITask.h"

namespace VEX::Kestrel::Core::Asset
{

// The loader sets the bundle and the asset path, then starts it; AssetObject is the loaded object
// once done. Objects are opaque here: the engine side decides what the std::any holds.
class IAssetLoadingTaskImpl : public ITask
{
public:
    virtual const std::any& ResourceObject() const = 0;
    virtual void SetResourceObject(std::any value) = 0;
    virtual const std::string& AssetPath() const = 0;
    virtual void SetAssetPath(std::string value) = 0;
    virtual const std::any& AssetObject() const = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
