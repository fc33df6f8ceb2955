// IAssetIndexForInstallerLoader: reads the installer index file out of the app package.
#pragma once

#include <any>
#include <functional>
#include <string>

namespace VEX::Kestrel::Core
{
class Stream;
}

namespace VEX::Kestrel::Core::Asset
{

// The stream is readable and seekable and holds the whole file; it is valid during the call only.
using OnLoadAssetIndexForInstallerSuccess = std::function<void(Stream& stream, const std::any& context)>;
using OnLoadAssetIndexForInstallerFailure = std::function<void(const std::any& context)>;

struct LoadAssetIndexForInstallerCallbackSet
{
    OnLoadAssetIndexForInstallerSuccess OnSuccess;
    OnLoadAssetIndexForInstallerFailure OnFailure;
};

// The package's files may only be readable through the engine, so the engine side supplies this.
// Load reads the whole file at path and reports later, on the main thread, through one callback.
class IAssetIndexForInstallerLoader
{
public:
    virtual ~IAssetIndexForInstallerLoader() = default;

    virtual void Load(const std::string& path, const LoadAssetIndexForInstallerCallbackSet& callbackSet,
                      std::any context) = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
