// ResourcePlatform: the mapping from the engine's platform names.
#include "kestrel/framework/asset/engine/ResourcePlatform.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Engine::Asset
{

// Turns the engine's runtime platform name into one of three content platforms, and that value
// into its content name. The desktop players share one value, so "WindowsPlayer" ends up as
// "Standalone".
const char* ResourcePlatformName(ResourcePlatform platform)
{
    switch (platform)
    {
        case ResourcePlatform::Standalone:
            return "Standalone";
        case ResourcePlatform::Android:
            return "Android";
        case ResourcePlatform::iOS:
            return "iOS";
    }
    // Reached only by a value that matches no enumerator, such as 3 cast to the type.
    return "Standalone";
}

ResourcePlatform ResourcePlatformOf(const std::string& enginePlatformName, bool isEditor)
{
    // In the editor no name is compared, so even "Android" goes straight to the throw.
    if (!isEditor)
    {
        if (enginePlatformName == "OSXPlayer" || enginePlatformName == "WindowsPlayer" ||
            enginePlatformName == "LinuxPlayer")
        {
            return ResourcePlatform::Standalone;
        }
        if (enginePlatformName == "IPhonePlayer")
        {
            return ResourcePlatform::iOS;
        }
        if (enginePlatformName == "Android")
        {
            return ResourcePlatform::Android;
        }
    }
    throw Core::InvalidOperationException(
        Core::Utility::Text::Format("Unsupported runtime platform '{0}'.", enginePlatformName));
}

}  // namespace VEX::Kestrel::Engine::Asset
