// Downloads through the download manager on a ticking player against curl fetching the same files
// from the same loopback nginx into the same kind of folder, and reading a remote index against
// gunzipping it.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Bench.h"
#include "engine/object/GameObject.h"
#include "engine/object/Player.h"
#include "engine/web/WebRequest.h"
#include "framework/asset/AssetIndexForRemote.h"
#include "framework/asset/BinaryReader.h"
#include "framework/asset/BinaryWriter.h"
#include "framework/asset/Gzip.h"
#include "framework/asset/engine/DownloadManager.h"
#include "framework/core/Crc32.h"
#include "framework/core/FileStream.h"
#include "framework/core/MemoryStream.h"
#include "framework/core/RefPoolModule.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"

extern char** environ;

namespace
{

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;
using VEX::Kestrel::Engine::DownloadManager;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// What a benchmark returns when it cannot run here, or failed: no figure, so no target can pass
// by accident.
KestrelBench::Result NoFigure(const char* kind, const char* name, const std::string& why)
{
    std::printf("%s %s: %s\n", kind, name, why.c_str());
    std::fflush(stdout);
    double nan = std::numeric_limits<double>::quiet_NaN();
    return KestrelBench::Result{nan, "none", nan, "none", true};
}

KestrelBench::Result Skipped(const char* name, const std::string& why)
{
    return NoFigure("SKIP", name, why);
}

// Runs a benchmark; a failure (a download, curl, nginx) is reported instead of ending the run.
KestrelBench::BenchFn Guarded(const char* name, KestrelBench::Result (*bench)())
{
    return [name, bench]
    {
        try
        {
            return bench();
        }
        catch (const std::exception& e)
        {
            return NoFigure("FAIL", name, e.what());
        }
    };
}

// The curl executable found on PATH, or empty.
std::string CurlOnPath()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size())
    {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty())
        {
            std::string candidate = dir + "/curl";
            struct stat st
            {
            };
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0)
            {
                return candidate;
            }
        }
        if (end == std::string::npos)
        {
            break;
        }
        start = end + 1;
    }
    return {};
}

// Runs curl with args and returns its wall time in seconds; a failing curl fails the benchmark.
double RunCurl(const std::string& curl, const std::vector<std::string>& args)
{
    // -q first: no ~/.curlrc; loopback only, never through a proxy from the environment.
    std::vector<std::string> all = {curl,     "-q",        "--silent", "--show-error", "--no-progress-meter",
                                    "--fail", "--noproxy", "*"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
    {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    auto t0 = Clock::now();
    pid_t pid = -1;
    if (::posix_spawn(&pid, curl.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    {
        throw std::runtime_error("cannot start curl");
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
    {
    }
    auto t1 = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        throw std::runtime_error("curl failed");
    }
    return std::chrono::duration<double>(t1 - t0).count();
}

// Fast reproducible bytes for the served files.
void FillRandom(uint8_t* data, size_t n, uint64_t& state)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        std::memcpy(data + i, &state, 8);
    }
    for (; i < n; ++i)
    {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        data[i] = static_cast<uint8_t>(state);
    }
}

// A file of `size` random bytes written in large blocks; returns its CRC-32.
uint32_t WriteRandomFile(const std::string& path, uint64_t size, uint64_t seed)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> block(4 << 20);
    uint32_t crc = Algorithm::Crc32::HashInit();
    uint64_t state = seed | 1;
    for (uint64_t done = 0; done < size;)
    {
        size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), size - done));
        FillRandom(block.data(), n, state);
        crc = Algorithm::Crc32::HashCore(crc, std::span<const uint8_t>(block.data(), n));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
    out.close();
    if (!out)
    {
        throw std::runtime_error("cannot write " + path);
    }
    return Algorithm::Crc32::HashFinal(crc);
}

struct Item
{
    std::string url;
    std::string name;  // file name in the destination folder
    int64_t size;
    uint32_t crc;
};

// A player with a download manager of the scene defaults (3 at a time, 64 KiB chunks, ".tmp"),
// as the composition root sets it up.
class Downloader
{
public:
    Downloader()
    {
        m_Player = std::make_unique<::Engine::Player>();
        m_RefPools = std::make_unique<RefPoolModule>();
        m_RefPools->Init();
        auto* go = ::Engine::GameObject::Create("Downloads");
        m_Manager = go->AddComponent<DownloadManager>();
        m_Manager->SetRefPoolModule(m_RefPools.get());
        m_Manager->Init();
    }

    ~Downloader()
    {
        m_Player.reset();
        m_RefPools.reset();
    }

    // Seconds from queueing every item to the last success; frames run back to back, waiting on
    // the network between them instead of spinning.
    double Fetch(const std::vector<Item>& items, const std::string& folder)
    {
        int left = static_cast<int>(items.size());
        std::string failure;
        DownloadCallbackSet set;
        set.OnSuccess = [&](int, const DownloadTaskInfo&) { --left; };
        set.OnFailure = [&](int, const DownloadTaskInfo& info, DownloadErrorCode, const std::string& message)
        { failure = info.UrlStr() + ": " + message; };
        auto t0 = Clock::now();
        for (const Item& item : items)
        {
            DownloadTaskInfo info(item.url, folder + "/" + item.name, item.size, item.crc, set, {});
            // As the resource-group updater downloads: it makes files durable in one batch before
            // each index save instead of one fsync per file.
            info.SetFlushToDisk(false);
            m_Manager->StartDownloading(std::move(info));
        }
        auto last = t0;
        while (left > 0 && failure.empty())
        {
            auto now = Clock::now();
            m_Player->Tick(std::chrono::duration<float>(now - last).count());
            last = now;
            if (std::chrono::duration<double>(now - t0).count() > 60)
            {
                failure = "time limit passed";
            }
            if (::Engine::WebRequest::InFlightCount() > 0)
            {
                ::Engine::WebRequest::WaitForNetwork(2);
            }
            else
            {
                // Only checks on the workers are left: idle briefly instead of spinning.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        auto t1 = Clock::now();
        if (!failure.empty())
        {
            throw std::runtime_error("download failed: " + failure);
        }
        return std::chrono::duration<double>(t1 - t0).count();
    }

private:
    std::unique_ptr<::Engine::Player> m_Player;
    std::unique_ptr<RefPoolModule> m_RefPools;
    DownloadManager* m_Manager = nullptr;
};

// A fresh empty destination folder for one round.
std::string FreshFolder(const KestrelTest::TempDir& parent, const std::string& name)
{
    std::string folder = parent / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Our rounds and curl's alternate so both see the same machine state; the best of each counts.
struct Times
{
    double ours = 1e300;
    double curl = 1e300;
};

Times Alternate(int rounds, const std::function<double()>& ours, const std::function<double()>& curl)
{
    Times best;
    for (int i = 0; i < rounds; ++i)
    {
        best.ours = std::min(best.ours, ours());
        best.curl = std::min(best.curl, curl());
    }
    return best;
}

KestrelBench::Result SmallFiles()
{
    const char* name = "download_small_files";
    std::string curl = CurlOnPath();
    if (curl.empty())
    {
        return Skipped(name, "curl is not on PATH");
    }
    constexpr int kFiles = 200;
    constexpr int kSize = 64 * 1024;
    KestrelTest::TempDir served("kestrel-bench-cdn");
    KestrelTest::TempDir work("kestrel-bench-dl");
    std::optional<KestrelTest::NginxServer> nginx;
    try
    {
        nginx.emplace(served.Path());
    }
    catch (const std::exception& e)
    {
        return Skipped(name, e.what());
    }
    std::vector<Item> items;
    for (int i = 0; i < kFiles; ++i)
    {
        std::string file = "f" + std::to_string(1000 + i) + ".dat";
        uint32_t crc = WriteRandomFile(served / ("small/" + file), kSize, 0x9E3779B97F4A7C15ull * (i + 1));
        items.push_back({nginx->Url("small/" + file), file, kSize, crc});
    }
    std::vector<std::string> curlArgs = {"--parallel",        "--parallel-max", "3",
                                         "--remote-name-all", "--output-dir",   ""};
    for (const Item& item : items)
    {
        curlArgs.push_back(item.url);
    }

    Downloader downloader;
    Times t = Alternate(
        5, [&] { return downloader.Fetch(items, FreshFolder(work, "ours")); },
        [&]
        {
            curlArgs[5] = FreshFolder(work, "curl");
            return RunCurl(curl, curlArgs);
        });
    nginx->Stop();
    return KestrelBench::Result{t.ours * 1e3, "ms", t.curl * 1e3, "curl_parallel_max_3", false};
}

KestrelBench::Result LargeFile()
{
    const char* name = "download_large_file";
    std::string curl = CurlOnPath();
    if (curl.empty())
    {
        return Skipped(name, "curl is not on PATH");
    }
    constexpr int64_t kSize = 256ll << 20;
    KestrelTest::TempDir served("kestrel-bench-cdn");
    KestrelTest::TempDir work("kestrel-bench-dl");
    std::optional<KestrelTest::NginxServer> nginx;
    try
    {
        nginx.emplace(served.Path());
    }
    catch (const std::exception& e)
    {
        return Skipped(name, e.what());
    }
    uint32_t crc = WriteRandomFile(served / "large.dat", kSize, 0x2545F4914F6CDD1Dull);
    std::vector<Item> items = {{nginx->Url("large.dat"), "large.dat", kSize, crc}};

    Downloader downloader;
    Times t = Alternate(
        3, [&] { return downloader.Fetch(items, FreshFolder(work, "ours")); },
        [&] {
            return RunCurl(curl, {"--output", FreshFolder(work, "curl") + "/large.dat", items[0].url});
        });
    nginx->Stop();
    fs::remove_all(work / "ours");
    fs::remove_all(work / "curl");
    auto mbps = [&](double seconds) { return static_cast<double>(kSize) / seconds / 1e6; };
    return KestrelBench::Result{mbps(t.ours), "MB/s", mbps(t.curl), "curl", true};
}

// A remote index as the content build makes it: every resource has its record and its basic info
// (group, up to three dependants), one asset per resource with up to two dependency assets, and
// ten groups that list every resource once.
std::vector<uint8_t> MakeRemoteIndex(int resources)
{
    static const char* const kFolders[] = {"ui/panels",  "ui/atlas",       "cars/models",
                                           "cars/paint", "slots/machines", "slots/symbols",
                                           "audio/sfx",  "workshop/tools"};
    AssetIndexForRemote index;
    index.SetPlatform("Android");
    index.SetBundleVersion("1.8.3");
    index.SetInternalAssetVersion(412);
    uint64_t state = 0x853C49E6748FEA9Bull;
    auto next = [&]
    {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(resources));
    for (int i = 0; i < resources; ++i)
    {
        paths.push_back(std::string("assets/bundles/") + kFolders[i % 8] + "/item_" +
                        std::to_string(100000 + i));
    }
    std::vector<std::shared_ptr<ResourceGroupInfo>> groups;
    for (int g = 0; g < 10; ++g)
    {
        groups.push_back(std::make_shared<ResourceGroupInfo>());
        groups.back()->SetGroupId(g);
    }
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < resources; ++i)
    {
        const std::string& path = paths[static_cast<size_t>(i)];
        auto resource = std::make_shared<ResourceInfo>();
        resource->Path = path;
        resource->Crc32 = static_cast<uint32_t>(next());
        resource->Size = static_cast<int64_t>(next() % (4 << 20)) + 1;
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
            asset->DependencyAssetPaths().insert("Assets/Game/" + std::string(kFolders[other % 8]) + "/Item" +
                                                 std::to_string(100000 + other) + ".prefab");
        }
        index.AssetInfos()[asset->Path()] = asset;
    }
    index.ResourceGroupInfos() = std::move(groups);
    MemoryStream stream;
    BinaryWriter writer(stream);
    index.ToBinary(writer);
    return stream.ToArray();
}

// zlib's inflate of the whole gzip file into a buffer of its unpacked size.
void Gunzip(const std::vector<uint8_t>& gz, std::vector<uint8_t>& out)
{
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
    {
        throw std::runtime_error("inflateInit2 failed");
    }
    zs.next_in = const_cast<Bytef*>(gz.data());
    zs.avail_in = static_cast<uInt>(gz.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&zs, Z_FINISH);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
    {
        throw std::runtime_error("inflate failed");
    }
}

// The update check reads its unpacked copy of the remote index from a file; so does this, from a
// file the page cache holds, against zlib unpacking the compressed file in memory.
KestrelBench::Result IndexRead()
{
    constexpr int kResources = 100000;
    const std::vector<uint8_t> raw = MakeRemoteIndex(kResources);
    const std::vector<uint8_t> gz = VEX::Kestrel::Core::Asset::Gzip::Compress(raw);
    std::vector<uint8_t> unpacked(raw.size());
    double gunzip = KestrelBench::BestSeconds(5, [&] { Gunzip(gz, unpacked); });
    if (unpacked != raw)
    {
        throw std::runtime_error("gunzip gave other bytes");
    }
    KestrelTest::TempDir folder("kestrel-bench-index");
    const std::string path = folder / "remote_index.dat_1";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
    }
    double ours = 1e300;
    for (int i = 0; i < 5; ++i)
    {
        // Made and destroyed outside the timing: only the reading counts.
        auto index = std::make_unique<AssetIndexForRemote>();
        auto t0 = Clock::now();
        {
            FileStream stream(path, FileMode::Open, FileAccess::Read);
            BinaryReader reader(stream);
            index->FromBinary(reader);
        }
        auto t1 = Clock::now();
        ours = std::min(ours, std::chrono::duration<double>(t1 - t0).count());
        if (index->ResourceInfos().size() != kResources || index->AssetInfos().size() != kResources)
        {
            throw std::runtime_error("the index read back wrong");
        }
    }
    return KestrelBench::Result{ours * 1e3, "ms", gunzip * 1e3, "zlib_gunzip", false};
}

}  // namespace

KESTREL_BENCHMARK("download_small_files", Guarded("download_small_files", SmallFiles));
KESTREL_BENCHMARK("download_large_file", Guarded("download_large_file", LargeFile));
KESTREL_BENCHMARK("index_read", Guarded("index_read", IndexRead));
