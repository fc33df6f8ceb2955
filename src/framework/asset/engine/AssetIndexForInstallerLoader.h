// AssetIndexForInstallerLoader: reads the installer index file out of the app package.
#pragma once

#include <any>
#include <string>

#include "kestrel/engine/object/Coroutine.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/framework/asset/IAssetIndexForInstallerLoader.h"
#include "kestrel/framework/core/engine/ComponentEx.h"

namespace VEX::Kestrel::Engine::Asset
{

// Runs each Load as a step spread over frames on its component (the asset manager). The package
// here is a plain folder, so the file is read directly rather than through a "file://" web
// request; the outcome arrives in a later frame either way. A failed read is logged with its
// reason, then OnFailure(context) is called; a good one hands OnSuccess a stream over the whole
// file, closed when the callback returns or throws.
class AssetIndexForInstallerLoader final : public Core::Asset::IAssetIndexForInstallerLoader
{
public:
    // Null fails with ArgumentNullException for "behaviour".
    explicit AssetIndexForInstallerLoader(ComponentEx* behaviour);

    // "Behaviour is not ready to use." unless the component is alive, active and enabled.
    void Load(const std::string& path, const Core::Asset::LoadAssetIndexForInstallerCallbackSet& callbackSet,
              std::any context) override;

private:
    static ::Engine::Coroutine Run(std::string path,
                                   Core::Asset::LoadAssetIndexForInstallerCallbackSet callbackSet,
                                   std::any context);

    ::Engine::Ref<ComponentEx> m_Component;
};

}  // namespace VEX::Kestrel::Engine::Asset
