// Constant: the asset subsystem's file names, index headers and reserved resource group ids.
#pragma once

#include <cstdint>
#include <string>

namespace VEX::Kestrel::Core::Asset
{

// Names and values shared by the indexes, the update check, the updater and the loader.
class Constant
{
public:
    Constant() = delete;

    // The installer index in the installer folder; the read-write index in the read-write folder.
    inline static const std::string IndexFileName = "index.dat";
    // The downloaded, still compressed remote index in the read-write folder.
    inline static const std::string CachedRemoteIndexFileName = "remote_index.dat";
    inline static const std::string InstallerIndexFileHeader = "CRI";
    inline static const std::string ReadWriteIndexFileHeader = "PRI";
    inline static const std::string RemoteIndexFileHeader = "RRI";
    // Appended to a resource path to form its file name.
    inline static const std::string ResourceFileExtension = ".dat";
    static constexpr int32_t InvalidResourceGroupId = -1;
    // Must be up to date before any other group is updated.
    static constexpr int32_t CommonResourceGroupId = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
