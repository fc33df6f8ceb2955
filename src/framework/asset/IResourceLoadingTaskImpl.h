// IResourceLoadingTaskImpl: the engine's load of one asset bundle from its resource file.
#pragma once

#include <any>
#include <string>

#include "kestrel/framework/asset/ITask.h"

namespace VEX::Kestrel::Core::Asset
{

// The loader sets the resource path and the folder to read it from, then starts it;
// ResourceObject is the loaded bundle once done.
class IResourceLoadingTaskImpl : public ITask
{
public:
    virtual const std::string& ResourcePath() const = 0;
    virtual void SetResourcePath(std::string value) = 0;
    virtual const std::string& ResourceParentDir() const = 0;
    virtual void SetResourceParentDir(std::string value) = 0;
    virtual const std::any& ResourceObject() const = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
