// AssetIndexRemoteFileInfo: argument checks in the order of the parameters.
#include "kestrel/framework/asset/AssetIndexRemoteFileInfo.h"

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core::Asset
{

// Stores the values, then checks two of them in the body. A throw there means no object comes to
// exist, so an instance has a version and size of at least 1. The CRC is unchecked: 0 is a
// possible checksum.
AssetIndexRemoteFileInfo::AssetIndexRemoteFileInfo(int32_t internalAssetVersion, uint32_t crc32,
                                                   int64_t fileSize)
    : m_InternalAssetVersion(internalAssetVersion), m_Crc32(crc32), m_FileSize(fileSize)
{
    if (internalAssetVersion <= 0)
    {
        throw ArgumentOutOfRangeException("internalAssetVersion", "Must be positive.");
    }
    if (fileSize <= 0)
    {
        throw ArgumentOutOfRangeException("fileSize", "Must be positive.");
    }
}

}  // namespace VEX::Kestrel::Core::Asset
