// The hot update's costs: an update check over indexes of 100,000 resources against reading the
// three indexes alone, and the read-write index saves during a group of 10,000 small files
// fetched from the tests' nginx on loopback, against the group's wall time.
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Bench.h"
#include "engine/web/WebRequest.h"
#include "framework/asset/AssetIndexForInstaller.h"
#include "framework/asset/AssetIndexForReadWrite.h"
#include "framework/asset/AssetIndexForRemote.h"
#include "framework/asset/AssetModule.h"
#include "framework/asset/BinaryReader.h"
#include "framework/asset/BinaryWriter.h"
#include "framework/asset/DownloadModule.h"
#include "framework/asset/DownloadTaskPool.h"
#include "framework/asset/Gzip.h"
#include "framework/asset/MemoryPreferenceStore.h"
#include "framework/asset/engine/DownloadTaskImplFactory.h"
#include "framework/core/Crc32.h"
#include "framework/core/FileStream.h"
#include "framework/core/MemoryStream.h"
#include "framework/core/RefPoolModule.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace
{

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Serialize(const AssetIndexBase& index)
{
    MemoryStream stream;
    BinaryWriter writer(stream);
    index.InternalToBinary(writer);
    return stream.ToArray();
}

void ReadIndex(AssetIndexBase& index, const std::string& path)
{
    FileStream stream(path, FileMode::Open, FileAccess::Read);
    BinaryReader reader(stream);
    index.InternalFromBinary(reader);
}

// A resource with its basic info, its group membership and one asset in it.
void Add(AssetIndexBase& index, const std::string& path, int32_t group, int64_t size, uint32_t crc,
         const std::string& hash, const std::string& dependingPath)
{
    auto info = std::make_shared<ResourceInfo>();
    info->Path = path;
    info->Crc32 = crc;
    info->Size = size;
    info->Hash = hash;
    index.ResourceInfos()[path] = info;
    auto basic = std::make_shared<ResourceBasicInfo>();
    basic->Path = path;
    basic->GroupId = group;
    if (!dependingPath.empty())
    {
        basic->DependingResourcePaths().insert(dependingPath);
    }
    index.ResourceBasicInfos()[path] = basic;
    auto asset = std::make_shared<AssetInfo>();
    asset->SetPath("Assets/" + path + ".prefab");
    asset->SetResourcePath(path);
    index.AssetInfos()[asset->Path()] = asset;
    while (index.ResourceGroupInfos().size() <= static_cast<size_t>(group))
    {
        auto g = std::make_shared<ResourceGroupInfo>();
        g->SetGroupId(static_cast<int32_t>(index.ResourceGroupInfos().size()));
        index.ResourceGroupInfos().push_back(g);
    }
    index.ResourceGroupInfos()[static_cast<size_t>(group)]->ResourcePaths().insert(path);
}

class FileInstallerLoader : public IAssetIndexForInstallerLoader
{
public:
    void Load(const std::string& path, const LoadAssetIndexForInstallerCallbackSet& callbacks,
              std::any context) override
    {
        FileStream stream(path, FileMode::Open, FileAccess::Read);
        callbacks.OnSuccess(stream, context);
    }
};

// One app run: pools, the download module over the web transport, the asset module.
struct Run
{
    Run(const KestrelTest::TempDir& dir, const std::string& rootUrl, std::shared_ptr<IPreferenceStore> prefs)
    {
        refPools.Init();
        downloads.SetTempFileExtension(".tmp");
        downloads.SetConcurrentDownloadCountLimit(3);
        downloads.SetChunkSizeToSave(65536);
        downloads.SetTimeout(-1);
        downloads.SetDownloadTaskImplFactory(
            std::make_shared<VEX::Kestrel::Engine::DownloadTaskImplFactory>(15.0f, 30));
        auto pool = std::make_shared<DownloadTaskPool>();
        pool->SetRefPoolModule(&refPools);
        pool->SetDownloadModule(&downloads);
        downloads.SetDownloadTaskPool(pool);
        downloads.SetRefPoolModule(&refPools);
        downloads.Init();
        module.SetDownloadModule(&downloads);
        module.SetRefPoolModule(&refPools);
        module.SetConcurrentAssetLoaderCount(16);
        module.SetConcurrentResourceLoaderCount(4);
        module.SetAssetCachePoolCapacity(1024);
        module.SetResourceCachePoolCapacity(128);
        module.SetAssetAccessorPoolCapacity(1024);
        module.SetDownloadRetryCount(2);
        module.SetIndexForInstallerLoader(std::make_shared<FileInstallerLoader>());
        module.SetPreferenceStore(std::move(prefs));
        module.SetUpdateIsEnabled(true);
        module.SetUpdateRelativePathFormat("{0}/");
        module.SetReadWritePath(dir / "rw");
        module.SetInstallerPath(dir / "app");
        module.SetRunningPlatform("Android");
        module.SetBundleVersion("1.0.0");
        module.SetUpdateSizeBeforeSavingReadWriteIndex(1048576);
        module.AddUpdateServerRootUrl(rootUrl);
        module.Init();
        bool ok = false;
        AssetModulePrepareCallbackSet callbacks;
        callbacks.OnSuccess = [&](const std::any&) { ok = true; };
        module.Prepare(callbacks, {});
        if (!ok)
        {
            throw std::runtime_error("preparation failed");
        }
    }

    // Frames until done holds, waiting briefly on the network between them; the download
    // module's checks run on its workers meanwhile.
    template <class F>
    void FramesUntil(F done)
    {
        float t = 0;
        while (!done())
        {
            t += 1.0f / 60;
            TimeStruct frame(1.0f / 60, 1.0f / 60, t, t);
            ::Engine::WebRequest::Pump();
            downloads.Update(frame);
            module.Update(frame);
            ::Engine::WebRequest::WaitForNetwork(1);
        }
    }

    void Check(const AssetIndexRemoteFileInfo& info)
    {
        std::string result = "pending";
        UpdateCheckCallbackSet callbacks;
        callbacks.OnSuccess = [&](const std::any&) { result.clear(); };
        callbacks.OnFailure = [&](const std::string& message, const std::any&) { result = message; };
        module.CheckUpdate(&info, callbacks, {});
        FramesUntil([&] { return result != "pending"; });
        if (!result.empty())
        {
            throw std::runtime_error(result);
        }
    }

    RefPoolModule refPools;
    DownloadModule downloads;
    AssetModule module;
};

KestrelBench::Result UpdateCheck()
{
    constexpr int Resources = 100000;
    KestrelTest::TempDir dir("kestrel-bench-check");
    AssetIndexForInstaller installer;
    AssetIndexForRemote remote;
    AssetIndexForReadWrite readWrite;
    for (int i = 0; i < Resources; ++i)
    {
        std::string path = "g" + std::to_string(i % 10) + "/bundle_" + std::to_string(i);
        int dependent = (i + 13) % Resources;
        std::string depending =
            i % 7 == 0 ? "g" + std::to_string(dependent % 10) + "/bundle_" + std::to_string(dependent) : "";
        uint32_t crc = static_cast<uint32_t>(i) * 2654435761u;
        Add(remote, path, i % 10, 4096 + i % 512, crc, "h" + std::to_string(i), depending);
        if (i % 2 == 0)
        {
            Add(installer, path, i % 10, 4096 + i % 512, crc, "h" + std::to_string(i), depending);
        }
        else if (i % 4 == 1)
        {
            // Downloaded before: half still current, half changed on the server since.
            Add(readWrite, path, i % 10, 4096 + i % 512, crc, i % 8 == 1 ? "h" + std::to_string(i) : "old",
                depending);
        }
    }
    for (int i = 0; i < 1000; ++i)
    {
        Add(readWrite, "gone/bundle_" + std::to_string(i), 0, 100, 1, "x", "");  // no longer published
    }
    Bytes remoteGz = VEX::Kestrel::Core::Asset::Gzip::Compress(Serialize(remote));
    WriteFile(dir / "app/index.dat", VEX::Kestrel::Core::Asset::Gzip::Compress(Serialize(installer)));
    WriteFile(dir / "rw/remote_index.dat", remoteGz);
    Bytes readWriteBytes = Serialize(readWrite);
    AssetIndexRemoteFileInfo info(1, Algorithm::Crc32::Sum(std::span<const uint8_t>(remoteGz)),
                                  static_cast<int64_t>(remoteGz.size()));
    const std::string noServer = "http://127.0.0.1:9/res";  // the cached index serves, nothing is fetched
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    {
        // The first launch unpacks both copies; the timed ones find them, as an unchanged launch does.
        WriteFile(dir / "rw/index.dat", readWriteBytes);
        Run warm(dir, noServer, prefs);
        warm.Check(info);
    }

    double check = 1e300;
    for (int rep = 0; rep < 3; ++rep)
    {
        WriteFile(dir / "rw/index.dat", readWriteBytes);
        Run run(dir, noServer, prefs);
        auto t0 = Clock::now();
        run.Check(info);
        check = std::min(check, Seconds(t0, Clock::now()));
    }

    WriteFile(dir / "rw/index.dat", readWriteBytes);
    std::string installerCopy = prefs->GetString(AssetModule::LocalIndexPreferenceKey);
    std::string remoteCopy = prefs->GetString(AssetModule::RemoteIndexPreferenceKey);
    double read = KestrelBench::BestSeconds(3,
                                            [&]
                                            {
                                                AssetIndexForInstaller a;
                                                AssetIndexForRemote b;
                                                AssetIndexForReadWrite c;
                                                ReadIndex(a, installerCopy);
                                                ReadIndex(b, remoteCopy);
                                                ReadIndex(c, dir / "rw/index.dat");
                                                KestrelBench::DoNotOptimize(a.ResourceInfos().size() +
                                                                            b.ResourceInfos().size() +
                                                                            c.ResourceInfos().size());
                                            });
    return KestrelBench::Result{check * 1e3, "ms/check", read * 1e3, "read_three_indexes", false};
}

KestrelBench::Result ReadWriteIndexSaves()
{
    constexpr int Files = 10000;
    constexpr int64_t FileSize = 2048;
    KestrelTest::TempDir dir("kestrel-bench-saves");
    KestrelTest::TempDir served("kestrel-bench-cdn");
    AssetIndexForRemote remote;
    const std::string folder = "res/Android/1.0.0/";
    for (int i = 0; i < Files; ++i)
    {
        Bytes content(FileSize);
        for (size_t k = 0; k < content.size(); ++k)
        {
            content[k] = static_cast<uint8_t>((i * 31 + k * 7) & 0xFF);
        }
        uint32_t crc = Algorithm::Crc32::Sum(std::span<const uint8_t>(content));
        std::string path = "pack" + std::to_string(i % 50) + "/bundle_" + std::to_string(i);
        Add(remote, path, 0, FileSize, crc, "h" + std::to_string(i), "");
        served.Write(folder + path + "_" + std::to_string(crc) + ".dat", content);
    }
    Bytes remoteGz = VEX::Kestrel::Core::Asset::Gzip::Compress(Serialize(remote));
    uint32_t remoteCrc = Algorithm::Crc32::Sum(std::span<const uint8_t>(remoteGz));
    served.Write(folder + "index_" + std::to_string(remoteCrc) + ".dat", remoteGz);
    WriteFile(dir / "app/index.dat",
              VEX::Kestrel::Core::Asset::Gzip::Compress(Serialize(AssetIndexForInstaller())));
    AssetIndexRemoteFileInfo info(1, remoteCrc, static_cast<int64_t>(remoteGz.size()));
    KestrelTest::NginxServer nginx(served.Path());

    Run run(dir, nginx.Url("res"), std::make_shared<MemoryPreferenceStore>());
    run.Check(info);

    // Saves happen inside the success reports, just before OnSingleSuccess: a changed file time
    // there counts one.
    int saves = 0;
    bool done = false;
    std::string failure;
    auto before = fs::last_write_time(dir / "rw/index.dat");
    ResourceGroupUpdateCallbackSet callbacks;
    callbacks.OnSingleSuccess = [&](const std::string&, int64_t, const std::any&)
    {
        auto now = fs::last_write_time(dir / "rw/index.dat");
        if (now != before)
        {
            ++saves;
            before = now;
        }
    };
    callbacks.OnSingleFailure = [&](const std::string&, const std::string& message, const std::any&)
    { failure = message; };
    callbacks.OnAllFailure = [&](const std::string& message, const std::any&)
    {
        failure = message;
        done = true;
    };
    callbacks.OnAllSuccess = [&](const std::any&) { done = true; };
    auto t0 = Clock::now();
    run.module.ResourceUpdater()->StartUpdatingResourceGroup(0, callbacks, {});
    run.FramesUntil([&] { return done; });
    double wall = Seconds(t0, Clock::now());
    if (!failure.empty())
    {
        throw std::runtime_error(failure);
    }
    // Each save priced as one of the full index, the largest the group writes.
    auto s0 = Clock::now();
    for (int i = 0; i < 5; ++i)
    {
        run.module.SaveReadWriteIndex();
    }
    double saveSeconds = Seconds(s0, Clock::now()) / 5;
    return KestrelBench::Result{saves * saveSeconds * 1e3, "ms_saving_index", wall * 1e3,
                                "group_wall_time_ms", false};
}

// A failed setup (no nginx, a failed check) is reported instead of ending the whole run.
KestrelBench::BenchFn Reported(const char* name, KestrelBench::Result (*bench)())
{
    return [name, bench]
    {
        try
        {
            return bench();
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "%s: %s\n", name, e.what());
            return KestrelBench::Result{0, "failed", 1, "none", false};
        }
    };
}

}  // namespace

KESTREL_BENCHMARK("update_check", Reported("update_check", UpdateCheck));
KESTREL_BENCHMARK("rw_index_saves", Reported("rw_index_saves", ReadWriteIndexSaves));
