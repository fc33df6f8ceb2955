// AssetIndexRemoteFileInfo: what the launch learns of the remote index file before the update check.
#pragma once

#include <cstdint>

namespace VEX::Kestrel::Core::Asset
{

// Immutable: the content version (checked, not used further), and the CRC-32 and size of the
// compressed remote index file, which the update check verifies the download against.
class AssetIndexRemoteFileInfo
{
public:
    // Fails with ArgumentOutOfRangeException "Must be positive." for internalAssetVersion <= 0,
    // then for fileSize <= 0.
    AssetIndexRemoteFileInfo(int32_t internalAssetVersion, uint32_t crc32, int64_t fileSize);

    int32_t InternalAssetVersion() const { return m_InternalAssetVersion; }
    uint32_t Crc32() const { return m_Crc32; }
    int64_t FileSize() const { return m_FileSize; }

private:
    int32_t m_InternalAssetVersion;
    uint32_t m_Crc32;
    int64_t m_FileSize;
};

}  // namespace VEX::Kestrel::Core::Asset
