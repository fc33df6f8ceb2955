// Fuzz target: the update server's version file.
#include "FuzzInput.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try
    {
        VersionInfo::Parse(KestrelFuzz::Text(data, size));
    }
    catch (const VEX::Kestrel::Core::FormatException&)
    {
    }
    return 0;
}
