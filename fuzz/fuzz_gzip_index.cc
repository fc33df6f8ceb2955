// Fuzz target: a compressed remote index, unpacked with the module's size limit and then read.
#include <exception>

#include "FuzzInput.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/core/MemoryStream.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

// Inflates the input into a second memory stream, with 4 MiB as the limit passed, and parses the
// result as a remote index. A standard exception from either step ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryStream compressed(KestrelFuzz::Bytes(data, size));
    MemoryStream unpacked;
    try
    {
        Gzip::Decompress(compressed, unpacked, 4 << 20);
        // Parsing has to begin at the first unpacked byte, not where writing stopped.
        unpacked.SetPosition(0);
        AssetIndexForRemote index;
        BinaryReader reader(unpacked);
        index.InternalFromBinary(reader);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
