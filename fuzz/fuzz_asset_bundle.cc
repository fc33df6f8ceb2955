// Fuzz target: the asset-bundle container.
#include "FuzzInput.h"
#include "kestrel/engine/assets/AssetBundleFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Engine::AssetBundleFormat::Parse(KestrelFuzz::Bytes(data, size));
    return 0;
}
