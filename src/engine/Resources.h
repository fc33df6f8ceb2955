// Resources: the engine's operations on all loaded assets at once.
#pragma once

#include <memory>

#include "engine/AsyncOperation.h"

namespace Engine
{

class Resources
{
public:
    Resources() = delete;

    // In a later frame, destroys every object loaded from a bundle (or left behind by an unloaded
    // bundle) that nothing holds a Ref to. Bundles themselves stay. Main thread only.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
};

}  // namespace Engine
