// ResourcePlatform: the platforms content is built for; its value's name is the module's platform.
#pragma once

#include <cstdint>
#include <string>

namespace VEX::Kestrel::Engine::Asset
{

enum class ResourcePlatform : int32_t
{
    Standalone = 0,
    Android = 1,
    iOS = 2,
};

// "Standalone", "Android" or "iOS".
const char* ResourcePlatformName(ResourcePlatform platform);

// The platform of the running engine: the macOS, Windows and Linux players ("OSXPlayer",
// "WindowsPlayer", "LinuxPlayer") give Standalone, "IPhonePlayer" gives iOS, "Android" gives
// Android. Any other platform, and every platform inside the editor, fails with
// InvalidOperationException "Unsupported runtime platform '{0}'." ({0} the engine's name).
ResourcePlatform ResourcePlatformOf(const std::string& enginePlatformName, bool isEditor);

}  // namespace VEX::Kestrel::Engine::Asset
