// AssetModuleTestIndexes: test indexes built with the index writer, their gzip form, resource
// contents and small file helpers; header-only, so the engine-side tests share it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "kestrel/framework/asset/AssetIndexBase.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "support/TempDir.h"

namespace AssetModuleTest
{

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;
using Bytes = std::vector<uint8_t>;

inline uint32_t Crc(const Bytes& bytes)
{
    return Algorithm::Crc32::Sum(std::span<const uint8_t>(bytes));
}

inline Bytes IndexBytes(const AssetIndexBase& index)
{
    MemoryStream stream;
    BinaryWriter writer(stream);
    index.InternalToBinary(writer);
    return stream.ToArray();
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("cannot read " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// One resource of a test index. Its file content is made from the path, hash and size, so the
// CRC-32 follows from them.
struct TestResource
{
    TestResource(std::string path, int32_t group, int64_t size, std::string hash = {},
                 std::vector<std::string> dependingPaths = {})
        : path(std::move(path)),
          group(group),
          size(size),
          hash(std::move(hash)),
          dependingPaths(std::move(dependingPaths))
    {
    }

    std::string path;
    int32_t group = 0;
    int64_t size = 0;
    std::string hash;                         // "h:" and the path when empty
    std::vector<std::string> dependingPaths;  // resources that depend on this one
};

inline Bytes ContentOf(const TestResource& resource)
{
    return KestrelTest::PatternBytes(static_cast<size_t>(resource.size),
                                     Algorithm::Crc32::Sum(resource.path + resource.hash));
}

// An empty group (when it is not there yet).
inline void AddGroup(AssetIndexBase& index, int32_t groupId)
{
    for (const auto& group : index.ResourceGroupInfos())
    {
        if (group->GroupId() == groupId)
        {
            return;
        }
    }
    auto group = std::make_shared<ResourceGroupInfo>();
    group->SetGroupId(groupId);
    index.ResourceGroupInfos().push_back(group);
}

// Adds the resource record, its basic info and its group membership (groups in first-seen order).
inline void AddResource(AssetIndexBase& index, const TestResource& resource)
{
    auto info = std::make_shared<ResourceInfo>();
    info->Path = resource.path;
    info->Size = resource.size;
    info->Hash = resource.hash.empty() ? "h:" + resource.path : resource.hash;
    info->Crc32 = Crc(ContentOf(resource));
    index.ResourceInfos()[resource.path] = info;
    auto basic = std::make_shared<ResourceBasicInfo>();
    basic->Path = resource.path;
    basic->GroupId = resource.group;
    for (const std::string& depending : resource.dependingPaths)
    {
        basic->DependingResourcePaths().insert(depending);
    }
    index.ResourceBasicInfos()[resource.path] = basic;
    AddGroup(index, resource.group);
    for (const auto& group : index.ResourceGroupInfos())
    {
        if (group->GroupId() == resource.group)
        {
            group->ResourcePaths().insert(resource.path);
        }
    }
}

// A resource's URL on the server under a root text ending in "/": "{path}_{crc}.dat".
inline std::string ResourceUrl(const std::string& root, const TestResource& resource)
{
    return root + resource.path + "_" + std::to_string(Crc(ContentOf(resource))) + ".dat";
}

}  // namespace AssetModuleTest
