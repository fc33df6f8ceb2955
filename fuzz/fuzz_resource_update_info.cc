// Fuzz target: the resource update info ("<version> <index size> <index CRC-32>").
#include "FuzzInput.h"
#include "kestrel/game/GameLaunch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameLaunch::ResourceUpdateInfo info;
    GameLaunch::ReadResourceUpdateInfo(KestrelFuzz::Text(data, size), info);
    return 0;
}
