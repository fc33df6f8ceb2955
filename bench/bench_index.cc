// Reading a remote index of 100,000 resources from a file the page cache holds, against a plain
// reader that builds the same maps from the same bytes: the whole file read at once, then fields
// taken off a cursor with bounds checks, and no UTF-8 or path checks.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/Constant.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "support/TempDir.h"

namespace
{

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;

// A remote index as the content build makes it: every resource has its record and its basic info
// (group, up to three dependants), one asset per resource with up to two dependency assets, and
// ten groups that list every resource once.
std::vector<uint8_t> MakeRemoteIndex(int resources)
{
    // Picked by i % 8, so consecutive resources land in different folders: 0 goes to ui/panels and
    // 9 to ui/atlas.
    static const char* const kFolders[] = {"ui/panels",  "ui/atlas",       "cars/models",
                                           "cars/paint", "slots/machines", "slots/symbols",
                                           "audio/sfx",  "workshop/tools"};
    AssetIndexForRemote index;
    index.SetPlatform("Android");
    index.SetBundleVersion("1.8.3");
    index.SetInternalAssetVersion(412);
    // A fixed seed, so each run builds the same index and timings can be compared between runs.
    uint64_t state = 0x853C49E6748FEA9Bull;
    auto next = [&]
    {
        // One xorshift step. The comma operators run left to right, and each shift works on the
        // result of the one before. Zero would map to itself for good, so the seed must not be
        // zero.
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    // The paths are all made before the first record, because a resource may depend on one with a
    // higher number.
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(resources));
    for (int i = 0; i < resources; ++i)
    {
        // Adding 100000 keeps the number at six digits for indexes up to 899,999, so paths in one
        // folder have equal length. Item 7 becomes assets/bundles/workshop/tools/item_100007.
        paths.push_back(std::string("assets/bundles/") + kFolders[i % 8] + "/item_" +
                        std::to_string(100000 + i));
    }
    std::vector<std::shared_ptr<ResourceGroupInfo>> groups;
    for (int g = 0; g < 10; ++g)
    {
        groups.push_back(std::make_shared<ResourceGroupInfo>());
        // A group's id equals its position in the vector. The loop below relies on this when it
        // puts a path into groups[i % 10] and writes the same i % 10 into the basic info.
        groups.back()->SetGroupId(g);
    }
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < resources; ++i)
    {
        const std::string& path = paths[static_cast<size_t>(i)];
        auto resource = std::make_shared<ResourceInfo>();
        resource->Path = path;
        resource->Crc32 = static_cast<uint32_t>(next());
        // The remainder is 0 to 4,194,303, so the size runs from 1 byte to 4 MiB and is never
        // zero.
        resource->Size = static_cast<int64_t>(next() % (4 << 20)) + 1;
        // Two 64-bit draws give 32 hex digits, lowest digit first and taken in turn from a and b.
        // If a ends in 21 and b in 43, the hash begins 1324.
        uint64_t a = next(), b = next();
        for (int k = 0; k < 16; ++k)
        {
            resource->Hash += kHex[(a >> (4 * k)) & 15];
            resource->Hash += kHex[(b >> (4 * k)) & 15];
        }
        index.ResourceInfos()[path] = resource;

        auto basic = std::make_shared<ResourceBasicInfo>();
        basic->Path = path;
        basic->GroupId = i % 10;
        // Draws 0 to 3 picks. A pick may repeat an earlier one, which the set absorbs, or hit the
        // resource itself, so the number of distinct other paths can be lower.
        for (int d = static_cast<int>(next() % 4); d > 0; --d)
        {
            basic->DependingResourcePaths().insert(
                paths[static_cast<size_t>(next() % static_cast<uint64_t>(resources))]);
        }
        index.ResourceBasicInfos()[path] = basic;
        groups[static_cast<size_t>(i % 10)]->ResourcePaths().insert(path);

        auto asset = std::make_shared<AssetInfo>();
        asset->SetPath("Assets/Game/" + std::string(kFolders[i % 8]) + "/Item" + std::to_string(100000 + i) +
                       ".prefab");
        asset->SetResourcePath(path);
        for (int d = static_cast<int>(next() % 3); d > 0; --d)
        {
            int other = static_cast<int>(next() % static_cast<uint64_t>(resources));
            // Built by the same rule as the asset's own path above, so the dependency names an
            // asset that is in the index. For other = 9 it is
            // Assets/Game/ui/atlas/Item100009.prefab.
            asset->DependencyAssetPaths().insert("Assets/Game/" + std::string(kFolders[other % 8]) + "/Item" +
                                                 std::to_string(100000 + other) + ".prefab");
        }
        index.AssetInfos()[asset->Path()] = asset;
    }
    // Moved in last, since the loop above still reaches the groups by position.
    index.ResourceGroupInfos() = std::move(groups);
    MemoryStream stream;
    BinaryWriter writer(stream);
    index.ToBinary(writer);
    return stream.ToArray();
}

// What a reviewer would write: read the file, walk it with a cursor.
class PlainReader
{
public:
    // Loads the whole file into m_Bytes, so the methods below never touch the file again. A file
    // that cannot be opened or is read short throws, and no half-filled reader is left behind.
    explicit PlainReader(const std::string& path)
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr)
        {
            throw std::runtime_error("cannot open " + path);
        }
        std::fseek(f, 0, SEEK_END);
        m_Bytes.resize(static_cast<size_t>(std::ftell(f)));
        // The size was found by seeking to the end; without going back, fread would start there
        // and get nothing.
        std::fseek(f, 0, SEEK_SET);
        size_t got = std::fread(m_Bytes.data(), 1, m_Bytes.size(), f);
        // Closed before the length check, so the throw below does not leak the handle.
        std::fclose(f);
        if (got != m_Bytes.size())
        {
            throw std::runtime_error("short read of " + path);
        }
    }

    // Reads the fields in exactly the order they are stored: header, platform, two versions, then
    // groups, basic infos, assets and resources, each section led by its count. Nothing in the
    // bytes marks a field, so one read added, dropped or moved shifts everything after it.
    void Read(AssetIndexForRemote& index)
    {
        // Checked before anything is put into the index, so a file of another kind leaves it
        // untouched.
        if (String() != Constant::RemoteIndexFileHeader)
        {
            throw std::runtime_error("wrong header");
        }
        index.SetPlatform(String());
        index.SetBundleVersion(String());
        index.SetInternalAssetVersion(Int32());
        for (int32_t n = Int32(); n > 0; --n)
        {
            auto group = std::make_shared<ResourceGroupInfo>();
            group->SetGroupId(Int32());
            Set(group->ResourcePaths());
            index.ResourceGroupInfos().push_back(std::move(group));
        }
        int32_t n = Int32();
        // Room for all entries is made at once, which spares the map repeated rehashing as it
        // grows.
        index.ResourceBasicInfos().reserve(static_cast<size_t>(n));
        for (; n > 0; --n)
        {
            auto basic = std::make_shared<ResourceBasicInfo>();
            basic->Path = String();
            basic->GroupId = Int32();
            Set(basic->DependingResourcePaths());
            // The key is a copy, because the record keeps its own Path and the pointer is moved
            // into the map. emplace leaves an existing entry alone, so of two records with one
            // path the first would stay.
            std::string key = basic->Path;
            index.ResourceBasicInfos().emplace(std::move(key), std::move(basic));
        }
        n = Int32();
        index.AssetInfos().reserve(static_cast<size_t>(n));
        for (; n > 0; --n)
        {
            auto asset = std::make_shared<AssetInfo>();
            asset->SetPath(String());
            asset->SetResourcePath(String());
            Set(asset->DependencyAssetPaths());
            std::string key = asset->Path();
            index.AssetInfos().emplace(std::move(key), std::move(asset));
        }
        n = Int32();
        index.ResourceInfos().reserve(static_cast<size_t>(n));
        for (; n > 0; --n)
        {
            auto resource = std::make_shared<ResourceInfo>();
            resource->Path = String();
            // The cast keeps the bits: four bytes of FF are read as -1 and become 4294967295.
            resource->Crc32 = static_cast<uint32_t>(Int32());
            resource->Size = Int64();
            resource->Hash = String();
            std::string key = resource->Path;
            index.ResourceInfos().emplace(std::move(key), std::move(resource));
        }
    }

    size_t Size() const { return m_Bytes.size(); }

private:
    // Every read passes through here. The test subtracts instead of adding m_Pos + n, which could
    // wrap; the subtraction cannot, as m_Pos never exceeds the size. With 10 bytes and the cursor
    // at 8, Take(4) throws and the cursor stays. The pointer stays valid because m_Bytes is not
    // changed after construction.
    const uint8_t* Take(size_t n)
    {
        if (m_Bytes.size() - m_Pos < n)
        {
            throw std::runtime_error("the index ends early");
        }
        const uint8_t* p = m_Bytes.data() + m_Pos;
        m_Pos += n;
        return p;
    }
    int32_t Int32()
    {
        int32_t v;
        // memcpy, because strings of varying length leave the numbers at unaligned addresses. The
        // bytes are taken in the machine's own order.
        std::memcpy(&v, Take(4), 4);
        return v;
    }
    int64_t Int64()
    {
        int64_t v;
        std::memcpy(&v, Take(8), 8);
        return v;
    }
    // Reads a length in groups of seven bits, lowest first, where a set high bit means another
    // byte follows, and then that many characters. The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256
    // = 300.
    std::string String()
    {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7)
        {
            uint8_t b = *Take(1);
            length |= static_cast<uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
            {
                break;
            }
            // Tested after the break, so a fifth byte is accepted if it is the last. A sixth would
            // shift by 35, which is undefined for a 32-bit value.
            if (shift >= 28)
            {
                throw std::runtime_error("bad length");
            }
        }
        // The bounds are checked before the string is made, so an oversized length throws instead
        // of allocating. Length 0 takes nothing and gives an empty string.
        const uint8_t* p = Take(length);
        return std::string(reinterpret_cast<const char*>(p), length);
    }
    void Set(PathSet& set)
    {
        int32_t n = Int32();
        // Only a positive count may reach reserve, as a negative one would turn into a huge
        // size_t. With zero or less the set stays as it was.
        if (n > 0)
        {
            set.reserve(static_cast<size_t>(n));
        }
        for (; n > 0; --n)
        {
            set.insert(String());
        }
    }

    std::vector<uint8_t> m_Bytes;
    // Offset of the next unread byte, from 0 to m_Bytes.size(). Only Take moves it, and only
    // forward.
    size_t m_Pos = 0;
};

// Counts one record for each map entry and each group: the 100,000 resources of the benchmark give
// 3 * 100,000 + 10 = 300,010.
size_t Records(const AssetIndexForRemote& index)
{
    return index.ResourceInfos().size() + index.AssetInfos().size() + index.ResourceBasicInfos().size() +
           index.ResourceGroupInfos().size();
}

}  // namespace

// Both sides: the index object is made and destroyed outside the timing; opening, reading and
// building the maps count.
KESTREL_BENCHMARK(
    "index_read",
    []
    {
        constexpr int kResources = 100000;
        const std::vector<uint8_t> raw = MakeRemoteIndex(kResources);
        KestrelTest::TempDir folder("kestrel-bench-index");
        const std::string path = folder / "remote_index.dat_1";
        folder.Write("remote_index.dat_1", raw);
        size_t records = 0;
        // Wraps a read step into a callable that returns its seconds. read is captured by value,
        // because the parameter is gone once timed returns; the rest is captured by reference and
        // lives in the enclosing body.
        auto timed = [&](auto read)
        {
            return [&, read]
            {
                auto index = std::make_unique<AssetIndexForRemote>();
                auto t0 = std::chrono::steady_clock::now();
                read(*index);
                double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                // Looked at after the clock has stopped. It keeps a reader that drops or merges
                // entries from passing as a fast one.
                if (index->ResourceInfos().size() != kResources || index->AssetInfos().size() != kResources)
                {
                    throw std::runtime_error("the index read back wrong");
                }
                records = Records(*index);
                return s;
            };
        };
        auto [ours, plain] =
            KestrelBench::Alternate(11,
                                    timed(
                                        [&](AssetIndexForRemote& index)
                                        {
                                            // Opened inside the timed step, as PlainReader opens
                                            // its file there too. The stream is declared before
                                            // the reader that uses it and so outlives it.
                                            FileStream stream(path, FileMode::Open, FileAccess::Read);
                                            BinaryReader reader(stream);
                                            index.FromBinary(reader);
                                        }),
                                    timed(
                                        [&](AssetIndexForRemote& index)
                                        {
                                            PlainReader reader(path);
                                            reader.Read(index);
                                        }));
        auto ms = [](double seconds) { return seconds * 1e3; };
        auto r = KestrelBench::Compare("ms", "plain_cursor_reader", KestrelBench::Better::Lower,
                                       KestrelBench::Map(ours, ms), KestrelBench::Map(plain, ms));
        double median = KestrelBench::Median(ours);
        // Bytes of the file over the median time: 30,000,000 bytes in 0.1 s would be 300 MB/s,
        // with a megabyte as 1e6 bytes.
        r.AddField("MB_per_s", static_cast<double>(raw.size()) / median / 1e6);
        r.AddField("records_per_s", static_cast<double>(records) / median);
        r.AddField("baseline_MB_per_s", static_cast<double>(raw.size()) / KestrelBench::Median(plain) / 1e6);
        return r;
    });
