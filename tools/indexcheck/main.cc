// kestrel-index-check: reads a read-write folder's index through the system's reader and checks
// that every resource it lists is on disk with its size and CRC-32; with a remote index, also
// that the device holds the remote content, in the read-write folder or (for what it already
// holds) in the app package's installer index.
//
//   kestrel-index-check READWRITE_DIR [REMOTE_INDEX [INSTALLER_INDEX]]
//
// Exit 0 when nothing is wrong (a folder without an index yet is fine), 1 with one line per
// problem, 2 for a bad command line.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForReadWrite.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/Constant.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/MemoryStream.h"

namespace fs = std::filesystem;
using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

namespace
{

int problems = 0;

void Problem(const std::string& text)
{
    std::printf("problem: %s\n", text.c_str());
    ++problems;
}

void ReadIndex(AssetIndexBase& index, Stream& stream)
{
    BinaryReader reader(stream);
    index.InternalFromBinary(reader);
}

void ReadCompressedIndex(AssetIndexBase& index, const std::string& path)
{
    FileStream compressed(path, FileMode::Open, FileAccess::Read);
    MemoryStream unpacked;
    Gzip::Decompress(compressed, unpacked, 256 << 20);
    unpacked.SetPosition(0);
    ReadIndex(index, unpacked);
}

bool Holds(const AssetIndexBase& index, const std::string& path, const ResourceInfo& wanted)
{
    auto found = index.ResourceInfos().find(path);
    return found != index.ResourceInfos().end() && found->second->Crc32 == wanted.Crc32 &&
           found->second->Size == wanted.Size;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4)
    {
        std::fprintf(stderr, "usage: kestrel-index-check READWRITE_DIR [REMOTE_INDEX [INSTALLER_INDEX]]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const fs::path indexPath = folder / Constant::IndexFileName;
    AssetIndexForReadWrite readWrite;
    bool haveIndex = fs::exists(indexPath);
    if (haveIndex)
    {
        try
        {
            FileStream stream(indexPath.string(), FileMode::Open, FileAccess::Read);
            ReadIndex(readWrite, stream);
        }
        catch (const std::exception& e)
        {
            Problem("the read-write index does not parse: " + std::string(e.what()));
            haveIndex = false;
        }
    }
    for (const auto& [path, info] : readWrite.ResourceInfos())
    {
        const fs::path file = folder / (path + ".dat");
        std::error_code ec;
        const auto size = fs::file_size(file, ec);
        if (ec)
        {
            Problem(path + ": listed but not on disk");
            continue;
        }
        if (static_cast<int64_t>(size) != info->Size)
        {
            Problem(path + ": " + std::to_string(size) + " bytes, the index says " +
                    std::to_string(info->Size));
            continue;
        }
        FileStream stream(file.string(), FileMode::Open, FileAccess::Read);
        if (Algorithm::Crc32::Sum(stream) != info->Crc32)
        {
            Problem(path + ": its CRC-32 is not the index's");
        }
    }
    if (argc >= 3)
    {
        AssetIndexForRemote remote;
        AssetIndexForInstaller installer;
        try
        {
            ReadCompressedIndex(remote, argv[2]);
            if (argc == 4)
            {
                ReadCompressedIndex(installer, argv[3]);
            }
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "kestrel-index-check: cannot read an index: %s\n", e.what());
            return 2;
        }
        for (const auto& [path, info] : remote.ResourceInfos())
        {
            if (!Holds(readWrite, path, *info) && !Holds(installer, path, *info))
            {
                Problem(path + ": not the remote index's content");
            }
        }
    }
    std::printf("kestrel-index-check: %zu resources listed%s, %d problems\n",
                readWrite.ResourceInfos().size(), haveIndex ? "" : " (no index)", problems);
    return problems == 0 ? 0 : 1;
}
