// Fuzz target: the three asset indexes read through the binary reader (first byte picks which).
#include <exception>
#include <memory>

#include "FuzzInput.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForReadWrite.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/core/MemoryStream.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

// Reads the input after its first byte as one of three index types, chosen by that byte modulo 3.
// The chosen index fills itself from a BinaryReader over a memory stream, and a standard exception
// from malformed data counts as a normal end of the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    std::unique_ptr<AssetIndexBase> index;
    // 0 picks the installer index, 1 the remote and 2 the read-write one; the seed writer uses
    // these numbers, so keep them in step.
    switch (data[0] % 3)
    {
        case 0:
            index = std::make_unique<AssetIndexForInstaller>();
            break;
        case 1:
            index = std::make_unique<AssetIndexForRemote>();
            break;
        default:
            index = std::make_unique<AssetIndexForReadWrite>();
    }
    MemoryStream stream(KestrelFuzz::Bytes(data + 1, size - 1));
    try
    {
        BinaryReader reader(stream);
        index->InternalFromBinary(reader);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
