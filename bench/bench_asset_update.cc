// The hot update's costs: a launch's preparation and update check over indexes of 100,000
// resources against reading the three indexes alone (with the share spent in fsync), and the
// read-write index saves during a group of 3,000 small files fetched from the tests' nginx on
// loopback, against the group's wall time. Both watch fsync, rename and open through definitions
// of their own that forward to the C library.
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Bench.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForReadWrite.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/DownloadModule.h"
#include "kestrel/framework/asset/DownloadTaskPool.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/asset/MemoryPreferenceStore.h"
#include "kestrel/framework/asset/engine/DownloadTaskImplFactory.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"

using namespace VEX::Kestrel::Core;
using namespace VEX::Kestrel::Core::Asset;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace
{

// The process's fsync, rename and open calls pass through the definitions here, which record into
// one SyscallWatch. A save of the read-write index is followed through them in order: creating its
// temporary file starts the clock, the rename onto savePath marks it, and the next fsync ends it.
// UpdateCheck uses just the fsync totals and leaves savePath empty; ReadWriteIndexSaves sets
// savePath for each round and clears it afterwards. Both build a Run, which wires up the modules,
// and drive it with FramesUntil until a callback reports the end.
double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// What the system calls below saw: the time spent in fsync, and the read-write index saves, each
// timed from the creation of its temporary file to the end of the folder's fsync after its rename.
struct SyscallWatch
{
    // Calls come from download workers as well as from the bench's thread. It is held for the
    // bookkeeping alone, not across the real calls, so watching does not make one thread's disk
    // work wait for another's.
    std::mutex mutex;
    double fsyncSeconds = 0;
    int fsyncs = 0;
    std::string savePath;  // the read-write index watched, empty for none
    // Set while a save is under way and empty between saves.
    std::optional<Clock::time_point> saveStart;
    // True from the rename until the fsync that ends the save. Without it, the fsync of the
    // temporary file itself, before the rename, would close the interval too early.
    bool awaitingFolderSync = false;
    int saves = 0;
    double saveSeconds = 0;
};

SyscallWatch& Watch()
{
    // Built on first use, because static initialisers elsewhere may open files before this file's
    // globals are ready.
    static SyscallWatch s_Watch;
    return s_Watch;
}

template <class Fn>
Fn Next(const char* name)
{
    // RTLD_NEXT searches the libraries after this one and so finds the C library's function.
    // Calling it by its plain name would come back to the definition here and recurse without end.
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

int OpenWatched(int (*real)(const char*, int, ...), const char* path, int flags, mode_t mode)
{
    SyscallWatch& w = Watch();
    {
        std::lock_guard<std::mutex> guard(w.mutex);
        // With savePath ending in index.dat, the prefix test lets through names such as
        // index.dat.x, and TargetNameOfTemp then has to give index.dat back, so a mere neighbour
        // with a longer name does not count. O_CREAT is required so that opening an existing
        // temporary file again does not restart the clock.
        if (!w.savePath.empty() && (flags & O_CREAT) != 0 &&
            std::string_view(path).starts_with(w.savePath + ".") &&
            VEX::Kestrel::Core::AtomicFileWriter::TargetNameOfTemp(
                std::filesystem::path(path).filename().string()) ==
                std::filesystem::path(w.savePath).filename().string())
        {
            // Taken before the real open, so creating the file is part of the save. A temporary
            // file made after an abandoned save simply overwrites the old start.
            w.saveStart = Clock::now();
        }
    }
    return real(path, flags, mode);
}

}  // namespace

// The bench's own definitions of these system calls come first for every caller in the process;
// each forwards to the C library's.
extern "C" int fsync(int fd)
{
    // Looked up on the first call and kept; the language makes this initialisation safe between
    // threads.
    static auto real = Next<int (*)(int)>("fsync");
    auto t0 = Clock::now();
    int rc = real(fd);
    auto t1 = Clock::now();
    SyscallWatch& w = Watch();
    std::lock_guard<std::mutex> guard(w.mutex);
    // Time is added per call, so overlapping calls on two threads count twice: two of 10 ms side
    // by side add 20 ms.
    w.fsyncSeconds += Seconds(t0, t1);
    ++w.fsyncs;
    // The first fsync to finish after the rename is taken as the folder's; the descriptor is not
    // looked at.
    if (w.awaitingFolderSync && w.saveStart)
    {
        w.awaitingFolderSync = false;
        ++w.saves;
        // Ends at t1, taken before the lock, so waiting for the mutex is not charged to the save.
        w.saveSeconds += Seconds(*w.saveStart, t1);
        w.saveStart.reset();
    }
    return rc;
}

extern "C" int rename(const char* from, const char* to)
{
    static auto real = Next<int (*)(const char*, const char*)>("rename");
    int rc = real(from, to);
    SyscallWatch& w = Watch();
    std::lock_guard<std::mutex> guard(w.mutex);
    // A failed rename leaves the index as it was and is no save. The path is compared as text, so
    // savePath must be spelled as the writer spells it.
    if (rc == 0 && !w.savePath.empty() && w.savePath == to)
    {
        w.awaitingFolderSync = true;
    }
    return rc;
}

// Both spellings of open: the mode argument is there only when the flags create a file.
#define KESTREL_BENCH_OPEN(name)                                        \
    extern "C" int name(const char* path, int flags, ...)               \
    {                                                                   \
        static auto real = Next<int (*)(const char*, int, ...)>(#name); \
        mode_t mode = 0;                                                \
        if ((flags & (O_CREAT | O_TMPFILE)) != 0)                       \
        {                                                               \
            va_list args;                                               \
            va_start(args, flags);                                      \
            mode = static_cast<mode_t>(va_arg(args, int));              \
            va_end(args);                                               \
        }                                                               \
        return OpenWatched(real, path, flags, mode);                    \
    }
// Each definition forwards to the C library function of its own name. When the flags create
// nothing, no third argument is read, since the caller passed none, and the mode goes on as 0.
KESTREL_BENCH_OPEN(open)
KESTREL_BENCH_OPEN(open64)
#undef KESTREL_BENCH_OPEN

namespace
{

// Makes missing parent folders first and replaces an existing file.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives the plain bytes; callers compress them where the file is meant to be gzipped.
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
    // An empty path stands for no dependency.
    if (!dependingPath.empty())
    {
        basic->DependingResourcePaths().insert(dependingPath);
    }
    index.ResourceBasicInfos()[path] = basic;
    auto asset = std::make_shared<AssetInfo>();
    asset->SetPath("Assets/" + path + ".prefab");
    asset->SetResourcePath(path);
    index.AssetInfos()[asset->Path()] = asset;
    // A group's id is also its position in the list, so gaps are filled: adding to group 3 of an
    // empty index first creates groups 0 to 3. The lookup below relies on it.
    while (index.ResourceGroupInfos().size() <= static_cast<size_t>(group))
    {
        auto g = std::make_shared<ResourceGroupInfo>();
        g->SetGroupId(static_cast<int32_t>(index.ResourceGroupInfos().size()));
        index.ResourceGroupInfos().push_back(g);
    }
    index.ResourceGroupInfos()[static_cast<size_t>(group)]->ResourcePaths().insert(path);
}

// Answers inside Load itself, which Run's constructor needs because it tests the outcome right
// after Prepare. The stream is a local, so the callback must finish reading before it returns.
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
        // The pool and the download module point at each other, and both are given the same
        // reference pools. All of this is connected before Init is called.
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
        // No frame is run before this is tested, so the success callback has to come from within
        // Prepare.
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
        // Frame times are made up at 60 a second and begin at zero in each call; they do not
        // follow the wall clock.
        float t = 0;
        // Tested before the first frame, so a callback that already came during the starting call
        // costs no frame and no wait.
        while (!done())
        {
            t += 1.0f / 60;
            TimeStruct frame(1.0f / 60, 1.0f / 60, t, t);
            ::Engine::WebRequest::Pump();
            // Network first, then downloads, then assets: what the transport has just delivered
            // can travel up to the asset module within one frame.
            downloads.Update(frame);
            module.Update(frame);
            ::Engine::WebRequest::WaitForNetwork(1);
        }
    }

    void Check(const AssetIndexRemoteFileInfo& info)
    {
        // One string holds three states: "pending" while waiting, empty for success, otherwise the
        // failure message. The callbacks refer to it and the module is given the address of info;
        // both stay valid because this method waits for the answer.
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

    // Declared in order of dependence: members are destroyed in reverse, so the asset module goes
    // before the download module it points to, and the pools go last.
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
        // The wrap keeps the dependency inside the published set: resource 99,995 depends on
        // (99,995 + 13) % 100,000 = 8, which is g8/bundle_8.
        int dependent = (i + 13) % Resources;
        std::string depending =
            i % 7 == 0 ? "g" + std::to_string(dependent % 10) + "/bundle_" + std::to_string(dependent) : "";
        // A made-up checksum, as no bundle contents exist here. The product wraps at 32 bits, and
        // the odd factor keeps the values distinct.
        uint32_t crc = static_cast<uint32_t>(i) * 2654435761u;
        Add(remote, path, i % 10, 4096 + i % 512, crc, "h" + std::to_string(i), depending);
        // Splits the 100,000 by remainder: the 50,000 even ones ship with the installer, the
        // 25,000 with i % 4 == 1 were downloaded, and the 25,000 with i % 4 == 3 are known to the
        // remote index alone. Of the downloaded ones, i % 8 == 1 keeps the current hash and i % 8
        // == 5 has an old one.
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
    // Checksum and size are those of the compressed bytes, the same ones written to the cached
    // file above.
    AssetIndexRemoteFileInfo info(1, Algorithm::Crc32::Sum(std::span<const uint8_t>(remoteGz)),
                                  static_cast<int64_t>(remoteGz.size()));
    const std::string noServer = "http://127.0.0.1:9/res";  // the cached index serves, nothing is fetched
    // Shared by all the launches, so what the first one stores, the paths of its unpacked copies
    // among it, is there for the timed ones and for the baseline.
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    {
        // The first launch unpacks both copies and drops what is no longer published; the timed
        // ones find what it left, as a launch with nothing new does.
        WriteFile(dir / "rw/index.dat", readWriteBytes);
        // Lives to the end of this block, so its modules are gone before the first timed launch
        // works on the same folder.
        Run warm(dir, noServer, prefs);
        warm.Check(info);
    }

    // Ours: what a launch pays, the modules' preparation (in Run's constructor) and the check;
    // the baseline reads the three indexes the two read, from the same files. What each side
    // built is destroyed outside the timing: a launch keeps it.
    const std::string installerCopy = prefs->GetString(AssetModule::LocalIndexPreferenceKey);
    const std::string remoteCopy = prefs->GetString(AssetModule::RemoteIndexPreferenceKey);
    // Filled by the warm-up too, so both lists end with eight entries, while the seconds Alternate
    // returns are those of the seven timed runs.
    std::vector<double> fsyncShares;
    std::vector<double> fsyncCounts;
    auto [ours, read] = KestrelBench::Alternate(
        7,
        [&]
        {
            SyscallWatch& w = Watch();
            {
                std::lock_guard<std::mutex> guard(w.mutex);
                // Start from zero in each launch, so the share and count belong to that launch
                // alone.
                w.fsyncSeconds = 0;
                w.fsyncs = 0;
            }
            auto t0 = Clock::now();
            auto run = std::make_unique<Run>(dir, noServer, prefs);
            run->Check(info);
            // Read before the run is destroyed. The lock comes after the destruction, since an
            // fsync made there on this thread would wait for a mutex the thread already holds.
            double seconds = Seconds(t0, Clock::now());
            run.reset();
            std::lock_guard<std::mutex> guard(w.mutex);
            // In percent: 0.05 s of fsync in a launch of 0.4 s gives 12.5.
            fsyncShares.push_back(100 * w.fsyncSeconds / seconds);
            fsyncCounts.push_back(w.fsyncs);
            return seconds;
        },
        [&]
        {
            // The empty indexes are made before the clock starts and destroyed after it was read,
            // so reading alone is timed.
            auto a = std::make_unique<AssetIndexForInstaller>();
            auto b = std::make_unique<AssetIndexForRemote>();
            auto c = std::make_unique<AssetIndexForReadWrite>();
            auto t0 = Clock::now();
            ReadIndex(*a, installerCopy);
            ReadIndex(*b, remoteCopy);
            ReadIndex(*c, dir / "rw/index.dat");
            double seconds = Seconds(t0, Clock::now());
            // Uses something from each index, so that no reading can be dropped as unused.
            KestrelBench::DoNotOptimize(a->ResourceInfos().size() + b->ResourceInfos().size() +
                                        c->ResourceInfos().size());
            return seconds;
        });
    auto ms = [](double seconds) { return seconds * 1e3; };
    auto r = KestrelBench::Compare("ms/launch", "read_three_indexes", KestrelBench::Better::Lower,
                                   KestrelBench::Map(ours, ms), KestrelBench::Map(read, ms));
    r.AddPercent("fsync_share", KestrelBench::Median(fsyncShares));
    r.AddField("fsyncs", KestrelBench::Median(fsyncCounts));
    return r;
}

KestrelBench::Result ReadWriteIndexSaves()
{
    // Together 6,144,000 bytes, about 5.9 times the 1,048,576 that Run passes to
    // SetUpdateSizeBeforeSavingReadWriteIndex.
    constexpr int Files = 3000;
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
            // A cheap pattern that shifts with the file's number: file 1 begins 31, 38, 45.
            content[k] = static_cast<uint8_t>((i * 31 + k * 7) & 0xFF);
        }
        uint32_t crc = Algorithm::Crc32::Sum(std::span<const uint8_t>(content));
        std::string path = "pack" + std::to_string(i % 50) + "/bundle_" + std::to_string(i);
        Add(remote, path, 0, FileSize, crc, "h" + std::to_string(i), "");
        // The served name is the resource's path, an underscore, its checksum and .dat. The folder
        // repeats the platform and bundle version that Run sets, and all three have to agree for
        // the requests to be answered.
        served.Write(folder + path + "_" + std::to_string(crc) + ".dat", content);
    }
    Bytes remoteGz = VEX::Kestrel::Core::Asset::Gzip::Compress(Serialize(remote));
    uint32_t remoteCrc = Algorithm::Crc32::Sum(std::span<const uint8_t>(remoteGz));
    served.Write(folder + "index_" + std::to_string(remoteCrc) + ".dat", remoteGz);
    // An empty installer index means that nothing ships with the app and the whole group has to be
    // fetched.
    WriteFile(dir / "app/index.dat",
              VEX::Kestrel::Core::Asset::Gzip::Compress(Serialize(AssetIndexForInstaller())));
    AssetIndexRemoteFileInfo info(1, remoteCrc, static_cast<int64_t>(remoteGz.size()));
    KestrelTest::NginxServer nginx(served.Path());

    // The group three times over, each into a fresh read-write folder: every save is counted and
    // timed where it happens, against the group's wall time.
    std::vector<double> shares, saveMs, wallMs, saveCounts, fsyncShares;
    for (int round = 0; round < 3; ++round)
    {
        // Together with the new preference store below, this leaves no trace of the round before,
        // so all files are downloaded again.
        fs::remove_all(dir / "rw");
        Run run(dir, nginx.Url("res"), std::make_shared<MemoryPreferenceStore>());
        // The remote index is fetched and checked before the watch is set, so saves made by the
        // check are not counted with the group's.
        run.Check(info);
        SyscallWatch& w = Watch();
        {
            std::lock_guard<std::mutex> guard(w.mutex);
            // Set before the update starts, so its first save is seen; the counters and any
            // half-followed save from before are cleared under the same lock.
            w.savePath = run.module.ReadWriteIndexPath();
            w.saves = 0;
            w.fsyncSeconds = 0;
            w.saveSeconds = 0;
            w.saveStart.reset();
            w.awaitingFolderSync = false;
        }
        bool done = false;
        std::string failure;
        ResourceGroupUpdateCallbackSet callbacks;
        // Only notes the message, as the group may still go on; the end comes from one of the two
        // callbacks for the whole group.
        callbacks.OnSingleFailure = [&](const std::string&, const std::string& message, const std::any&)
        { failure = message; };
        callbacks.OnAllFailure = [&](const std::string& message, const std::any&)
        {
            failure = message;
            done = true;
        };
        callbacks.OnAllSuccess = [&](const std::any&) { done = true; };
        auto t0 = Clock::now();
        // Add placed all the files in group 0.
        run.module.ResourceUpdater()->StartUpdatingResourceGroup(0, callbacks, {});
        run.FramesUntil([&] { return done; });
        // Taken before the lock, so waiting for it is not part of the group's time.
        double wall = Seconds(t0, Clock::now());
        // Declared after run, so it is released before run is destroyed; the modules can then
        // still make watched calls while shutting down.
        std::lock_guard<std::mutex> guard(w.mutex);
        w.savePath.clear();
        // A single file's failure ends the benchmark even if the group succeeded in the end, since
        // the extra work would distort the times.
        if (!failure.empty())
        {
            throw std::runtime_error(failure);
        }
        // Without this, a change in how the index is written that escapes the watch would be
        // reported as saves costing nothing.
        if (w.saves == 0)
        {
            throw std::runtime_error("no save of the read-write index was seen");
        }
        // Saves of 300 ms in a group of 2,000 ms give 15.
        shares.push_back(100 * w.saveSeconds / wall);
        fsyncShares.push_back(100 * w.fsyncSeconds / wall);
        saveMs.push_back(w.saveSeconds * 1e3);
        wallMs.push_back(wall * 1e3);
        saveCounts.push_back(w.saves);
    }
    // The baseline is the whole group's time and not a rival, so the ratio is the part spent
    // saving: 300 ms of 2,000 ms gives 0.15.
    auto r = KestrelBench::Compare("ms_saving_index", "group_wall_time_ms", KestrelBench::Better::Lower,
                                   saveMs, wallMs);
    r.AddPercent("share", KestrelBench::Median(shares));
    r.AddField("saves", KestrelBench::Median(saveCounts));
    // All fsyncs of the group: the saves' and those of the files each save lists first.
    r.AddPercent("fsync_share", KestrelBench::Median(fsyncShares));
    return r;
}

}  // namespace

// Plain functions convert to BenchFn. The order here does not matter, as the registry sorts by
// name and runs rw_index_saves before update_check.
KESTREL_BENCHMARK("update_check", UpdateCheck);
KESTREL_BENCHMARK("rw_index_saves", ReadWriteIndexSaves);
