// The hot-update chain against a real nginx over the web transport: preparation, the update
// check, group 0 with a file corrupt on the first root, group 1 cut off by a kill, and the restart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForReadWrite.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/DownloadModule.h"
#include "kestrel/framework/asset/DownloadTaskPool.h"
#include "kestrel/framework/asset/MemoryPreferenceStore.h"
#include "kestrel/framework/asset/engine/DownloadTaskImplFactory.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "support/AssetModuleTestIndexes.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"

using namespace AssetModuleTest;
namespace fs = std::filesystem;

namespace
{

// Reads the installer index from the app folder, as the engine-side loader does.
class FileInstallerLoader : public IAssetIndexForInstallerLoader
{
public:
    // Calls back before it returns, unlike a loader that delivers in a later frame.
    // PrepareAndCheck relies on this when it reads the result straight after Prepare.
    void Load(const std::string& path, const LoadAssetIndexForInstallerCallbackSet& callbackSet,
              std::any context) override
    {
        if (!FileExists(path))
        {
            callbackSet.OnFailure(context);
            return;
        }
        Bytes bytes = ReadFile(path);
        // The stream and the bytes are locals, so the callback has to read all it needs before it
        // returns.
        MemoryStream stream{std::span<const uint8_t>(bytes)};
        callbackSet.OnSuccess(stream, context);
    }
};

// Passes every call to the real download module and notes the URLs asked for.
class RecordingDownloads : public IDownloadModule
{
public:
    // Holds a reference, not a copy, so the inner module has to outlive this object. Launch
    // ensures that by declaring it first.
    explicit RecordingDownloads(DownloadModule& inner) : m_Inner(inner) {}

    void Init() override { m_Inner.Init(); }
    void Update(TimeStruct t) override { m_Inner.Update(t); }
    void ShutDown() override { m_Inner.ShutDown(); }
    std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>> DownloadTaskImplFactory() const override
    {
        return m_Inner.DownloadTaskImplFactory();
    }
    void SetDownloadTaskImplFactory(std::shared_ptr<ISimpleFactory<IDownloadTaskImpl>> v) override
    {
        m_Inner.SetDownloadTaskImplFactory(v);
    }
    IRefPoolModule* RefPoolModule() const override { return m_Inner.RefPoolModule(); }
    void SetRefPoolModule(IRefPoolModule* v) override { m_Inner.SetRefPoolModule(v); }
    std::shared_ptr<IDownloadTaskPool> DownloadTaskPool() const override
    {
        return m_Inner.DownloadTaskPool();
    }
    void SetDownloadTaskPool(std::shared_ptr<IDownloadTaskPool> v) override
    {
        m_Inner.SetDownloadTaskPool(v);
    }
    const std::string& TempFileExtension() const override { return m_Inner.TempFileExtension(); }
    void SetTempFileExtension(const std::string& v) override { m_Inner.SetTempFileExtension(v); }
    int ConcurrentDownloadCountLimit() const override { return m_Inner.ConcurrentDownloadCountLimit(); }
    void SetConcurrentDownloadCountLimit(int v) override { m_Inner.SetConcurrentDownloadCountLimit(v); }
    int ChunkSizeToSave() const override { return m_Inner.ChunkSizeToSave(); }
    void SetChunkSizeToSave(int v) override { m_Inner.SetChunkSizeToSave(v); }
    float Timeout() const override { return m_Inner.Timeout(); }
    void SetTimeout(float v) override { m_Inner.SetTimeout(v); }
    int StartDownloading(const DownloadTaskInfo& info) override
    {
        // Noted before the call is passed on, so every request made through this object counts,
        // retries included, in the order they were asked for.
        urls.push_back(info.UrlStr());
        return m_Inner.StartDownloading(info);
    }
    bool StopDownloading(int taskId, bool quiet) override { return m_Inner.StopDownloading(taskId, quiet); }

    std::vector<std::string> urls;

private:
    DownloadModule& m_Inner;
};

// One run of the app: its pools, its download module over the web transport and its asset module.
struct Launch
{
    // The order of the members matters: they are destroyed from last to first, so the asset module
    // goes before the recorder and the download module it points to, and the pools used by both go
    // last.
    RefPoolModule refPools;
    DownloadModule downloads;
    RecordingDownloads recorder{downloads};
    AssetModule module;
};

// Each row gives a path, the group, a size in bytes and a tag that tells one version of the
// content from another. The order is part of the contract: the tests pick the atlas as element 1
// and the three downloaded files as elements 1 to 3.
std::vector<TestResource> Group0()
{
    return {{"common/shader", 0, 3000, "s1"},
            {"common/ui/atlas", 0, 70000, "a2"},
            {"common/font", 0, 20000, "f2"},
            {"common/config", 0, 9000, "c1"}};
}

// 24 files of 5000 bytes, 120000 in all. With the save threshold of 20000 set in Start, the index
// is saved after every four files, so a kill in the middle falls between saves.
std::vector<TestResource> Group1()
{
    std::vector<TestResource> resources;
    for (int i = 0; i < 24; ++i)
    {
        resources.push_back({"lang/en/text_" + std::to_string(i), 1, 5000, "t" + std::to_string(i)});
    }
    return resources;
}

// Holds what outlasts a run of the app: the server, the device folder and the preferences. The run
// itself sits in m_Launch and can be dropped and started again over them.
class AssetModuleNginxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AssetIndexForInstaller installer;
        AddResource(installer,
                    {"common/shader", 0, 3000, "s1"});            // as the server has it: served from the app
        AddResource(installer, {"common/font", 0, 20000, "f1"});  // older than the server's
        WriteFile(m_Device / "app/index.dat",
                  VEX::Kestrel::Core::Asset::Gzip::Compress(IndexBytes(installer)));
        // Of the two resources in the installer index, the shader alone gets a file. The font's
        // entry carries tag "f1" against "f2" on the server, so the update fetches it and does not
        // take it from the app.
        WriteFile(m_Device / "app/common/shader.dat", ContentOf({"common/shader", 0, 3000, "s1"}));

        AssetIndexForRemote remote;
        // The platform and version match those Start gives the module and the folder names on the
        // server. All three have to change together.
        remote.SetPlatform("Standalone");
        remote.SetBundleVersion("1.0.0");
        for (const auto& group : {Group0(), Group1()})
        {
            for (const TestResource& resource : group)
            {
                AddResource(remote, resource);
            }
        }
        Bytes remoteBytes = VEX::Kestrel::Core::Asset::Gzip::Compress(IndexBytes(remote));
        // The checksum and size are taken from the compressed bytes, since those are what travels.
        // The checksum is also part of the index file's name and, like the size, is handed to
        // CheckUpdate.
        m_RemoteCrc = Crc(remoteBytes);
        m_RemoteSize = static_cast<int64_t>(remoteBytes.size());
        // Both roots get the same complete set of files, so the second can stand in for anything
        // the first serves badly.
        for (const char* root : {"a", "b"})
        {
            std::string folder = std::string(root) + "/Standalone/1.0.0/";
            m_Cdn.Write(folder + "index_" + std::to_string(m_RemoteCrc) + ".dat", remoteBytes);
            for (const auto& group : {Group0(), Group1()})
            {
                for (const TestResource& resource : group)
                {
                    m_Cdn.Write(ResourceUrl(folder, resource), ContentOf(resource));
                }
            }
        }
        // The first root serves one file with the right size and the wrong bytes.
        TestResource corrupt = Group0()[1];
        Bytes wrong = ContentOf(corrupt);
        // Flipping every bit of the middle byte, at 35000 of 70000, is sure to change it and
        // leaves the length alone. A size check would pass, so it takes a check of the content to
        // notice.
        wrong[wrong.size() / 2] ^= 0xFF;
        // Written after the loop, so it replaces the good copy under the first root, while the
        // second root keeps its own.
        m_Cdn.Write(ResourceUrl("a/Standalone/1.0.0/", corrupt), wrong);
        m_Nginx = std::make_unique<KestrelTest::NginxServer>(m_Cdn.Path());
    }

    void TearDown() override
    {
        // The run is dropped before the count is read: destroying it has to end every web request
        // still open, even when a test stops halfway.
        m_Launch.reset();
        EXPECT_EQ(::Engine::WebRequest::InFlightCount(), 0);
    }

    std::string ReadWritePath() const
    {
        return AssetModule::JoinReadWritePath(m_Device / "persistent", "Resources");
    }

    // A fresh run of the app over the same folders and preferences.
    AssetModule& Start()
    {
        // The old run is destroyed on its own line because make_unique would build the new one
        // before the assignment released the old, and for a moment both would exist over the same
        // folders.
        m_Launch.reset();
        m_Launch = std::make_unique<Launch>();
        Launch& l = *m_Launch;
        l.refPools.Init();
        l.downloads.SetTempFileExtension(".tmp");
        l.downloads.SetConcurrentDownloadCountLimit(3);
        // The 70000-byte atlas is the one file larger than a chunk, so it is the one that crosses
        // this limit before it is complete.
        l.downloads.SetChunkSizeToSave(65536);
        l.downloads.SetTimeout(-1);
        l.downloads.SetDownloadTaskImplFactory(
            std::make_shared<VEX::Kestrel::Engine::DownloadTaskImplFactory>(15.0f, 30));
        auto pool = std::make_shared<DownloadTaskPool>();
        pool->SetRefPoolModule(&l.refPools);
        // The pool and the download module refer to each other, so both links are set before Init.
        pool->SetDownloadModule(&l.downloads);
        l.downloads.SetDownloadTaskPool(pool);
        l.downloads.SetRefPoolModule(&l.refPools);
        l.downloads.Init();

        AssetModule& m = l.module;
        // The asset module gets the recorder, so its requests are noted, while the pool above
        // works with the real module directly.
        m.SetDownloadModule(&l.recorder);
        m.SetRefPoolModule(&l.refPools);
        m.SetConcurrentAssetLoaderCount(16);
        m.SetConcurrentResourceLoaderCount(4);
        m.SetAssetCachePoolCapacity(1024);
        m.SetResourceCachePoolCapacity(128);
        m.SetAssetAccessorPoolCapacity(1024);
        m.SetDownloadRetryCount(2);
        m.SetReleaseResourceInterval(3);
        m.SetIndexForInstallerLoader(std::make_shared<FileInstallerLoader>());
        // The preferences belong to the fixture, so what one run stores is there for the next, as
        // on a device.
        m.SetPreferenceStore(m_Prefs);
        m.SetUpdateIsEnabled(true);
        m.SetUpdateRelativePathFormat("{0}/");
        m.SetReadWritePath(ReadWritePath());
        m.SetInstallerPath(m_Device / "app");
        m.SetRunningPlatform("Standalone");
        m.SetBundleVersion("1.0.0");
        // Small, so that group 1 saves the read-write index every four files.
        m.SetUpdateSizeBeforeSavingReadWriteIndex(20000);
        // The order counts: the first root is tried first, and the test expects the second only
        // once the first has used up its attempts.
        m.AddUpdateServerRootUrl(m_Nginx->Url("a"));
        m.AddUpdateServerRootUrl(m_Nginx->Url("b"));
        m.Init();
        return m;
    }

    // Frames until done() holds, waiting on the network between them.
    void FramesUntil(const std::function<bool()>& done)
    {
        // The limit is 60 seconds of real time, while the frame time handed to the modules grows
        // by 1/60 a turn whatever the clock says. On a timeout the assertion leaves just this
        // function, so callers check their own result afterwards.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        float t = 0;
        while (!done())
        {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the chain never got there";
            t += 1.0f / 60;
            TimeStruct frame(1.0f / 60, 1.0f / 60, t, t);
            ::Engine::WebRequest::Pump();
            // Finished transfers are pumped first, then the downloads are updated and then the
            // asset module, so a result can travel up through the layers within one frame.
            m_Launch->downloads.Update(frame);
            m_Launch->module.Update(frame);
            ::Engine::WebRequest::WaitForNetwork(5);
        }
    }

    // Returns an empty string on success and otherwise the message of the step that failed.
    // "pending" comes back when a step has not answered, so a missing callback also fails the
    // caller's comparison.
    std::string PrepareAndCheck()
    {
        AssetModule& m = m_Launch->module;
        std::string prepared = "pending";
        AssetModulePrepareCallbackSet prepare;
        prepare.OnSuccess = [&](const std::any&) { prepared.clear(); };
        prepare.OnFailure = [&](const std::string& message, const std::any&) { prepared = message; };
        m.Prepare(prepare, {});
        // Read without waiting for a frame, because the file loader answers inside Prepare.
        if (!prepared.empty())
        {
            return prepared;
        }
        std::string checked = "pending";
        UpdateCheckCallbackSet check;
        check.OnSuccess = [&](const std::any&) { checked.clear(); };
        check.OnFailure = [&](const std::string& message, const std::any&) { checked = message; };
        AssetIndexRemoteFileInfo info(1, m_RemoteCrc, m_RemoteSize);
        m.CheckUpdate(&info, check, {});
        // Either callback ends the wait, since both change the text. The file info is a local
        // passed by pointer, and it stays in scope until the answer is in.
        FramesUntil([&] { return checked != "pending"; });
        return checked;
    }

    std::string File(const TestResource& resource) const
    {
        return ReadWritePath() + "/" + resource.path + ".dat";
    }

    // Reads the index from disk and not from the running module, so it shows what a restart would
    // find. It is parsed straight from the file, without the decompression the installer and
    // remote indexes need.
    std::set<std::string> SavedPaths() const
    {
        AssetIndexForReadWrite index;
        FileStream stream(ReadWritePath() + "/index.dat", FileMode::Open, FileAccess::Read);
        BinaryReader reader(stream);
        index.InternalFromBinary(reader);
        std::set<std::string> paths;
        for (const auto& [path, info] : index.ResourceInfos())
        {
            paths.insert(path);
        }
        return paths;
    }

    // Members are destroyed from last to first: the run, then the server, and after that the
    // folder it serves.
    KestrelTest::TempDir m_Cdn{"kestrel-cdn"};
    KestrelTest::TempDir m_Device{"kestrel-device"};
    std::unique_ptr<KestrelTest::NginxServer> m_Nginx;
    std::shared_ptr<MemoryPreferenceStore> m_Prefs = std::make_shared<MemoryPreferenceStore>();
    std::unique_ptr<Launch> m_Launch;
    uint32_t m_RemoteCrc = 0;
    int64_t m_RemoteSize = 0;
};

}  // namespace

// Follows one device through two runs. The first completes group 0 despite a corrupt file and is
// killed inside group 1; the second has to resume from what the saved index lists and fetch just
// the rest.
TEST_F(AssetModuleNginxTest, GroupsUpdateAcrossRootsAndSurviveAKillMidGroup)
{
    const std::string rootA = m_Nginx->Url("a/Standalone/1.0.0/");
    const std::string rootB = m_Nginx->Url("b/Standalone/1.0.0/");

    // First launch: the remote index comes from the first root.
    AssetModule& first = Start();
    ASSERT_EQ(PrepareAndCheck(), "");
    // After the check the root has gained the platform and version folders: "a" has become
    // "a/Standalone/1.0.0/".
    EXPECT_EQ(first.UpdateServerRootUrls()[0].ToString(), rootA);
    // Exactly one request: the index came whole from the first root, so the second was not asked.
    EXPECT_EQ(m_Launch->recorder.urls,
              std::vector<std::string>{rootA + "index_" + std::to_string(m_RemoteCrc) + ".dat"});
    IResourceUpdater& updater = *first.ResourceUpdater();
    EXPECT_EQ(updater.GetAvailableResourceGroupIds(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(updater.GetResourceGroupUpdateSummary(0)->Count(), 3);  // the shader comes with the app

    // The callbacks write their outcome as text, and the waits and checks below read it by prefix:
    // "ok " and "fail " for one file, "group" for the end of the whole group.
    std::vector<std::string> events;
    ResourceGroupUpdateCallbackSet callbacks;
    callbacks.OnSingleSuccess = [&](const std::string& path, int64_t, const std::any&)
    { events.push_back("ok " + path); };
    callbacks.OnSingleFailure = [&](const std::string& path, const std::string& m, const std::any&)
    { events.push_back("fail " + path + " " + m); };
    callbacks.OnAllFailure = [&](const std::string& m, const std::any&)
    { events.push_back("group failed " + m); };
    callbacks.OnAllSuccess = [&](const std::any&) { events.push_back("group done"); };
    // Drops the index request, so the list holds nothing but this group's files.
    m_Launch->recorder.urls.clear();
    updater.StartUpdatingResourceGroup(0, callbacks, {});
    // rfind with position 0 tests for a prefix. Both group outcomes start with "group", so a
    // failed group ends the wait at once and does not run into the time limit.
    FramesUntil([&] { return !events.empty() && events.back().rfind("group", 0) == 0; });
    ASSERT_EQ(events.back(), "group done");
    EXPECT_EQ(events.size(), 4u);  // three files, no failure reported
    const TestResource atlas = Group0()[1];
    std::vector<std::string> atlasUrls;
    for (const std::string& url : m_Launch->recorder.urls)
    {
        if (url.find(atlas.path) != std::string::npos)
        {
            atlasUrls.push_back(url);
        }
    }
    // A retry count of 2 means three attempts on the first root, one plus two retries, and then
    // the second root delivers the good copy. The failed attempts are not reported, because the
    // file succeeds in the end.
    EXPECT_EQ(atlasUrls, (std::vector<std::string>{ResourceUrl(rootA, atlas), ResourceUrl(rootA, atlas),
                                                   ResourceUrl(rootA, atlas), ResourceUrl(rootB, atlas)}));
    for (const TestResource& resource : {Group0()[1], Group0()[2], Group0()[3]})
    {
        EXPECT_EQ(ReadFile(File(resource)), ContentOf(resource)) << resource.path;
    }
    // The shader is served from the app folder, so no copy of it may appear in the read-write
    // folder.
    EXPECT_FALSE(FileExists(ReadWritePath() + "/common/shader.dat"));

    // Group 1 until ten files are in; then the app is killed: nothing is stopped or saved.
    events.clear();
    updater.StartUpdatingResourceGroup(1, callbacks, {});
    // Several files can finish in one frame, so there may be more than ten events here. The checks
    // below use lower bounds for that reason.
    FramesUntil([&] { return events.size() >= 10; });
    // Read before the run is dropped, so it shows what was on disk at the moment of the kill.
    std::set<std::string> saved = SavedPaths();
    std::set<std::string> finished;
    for (const std::string& e : events)
    {
        ASSERT_EQ(e.rfind("ok ", 0), 0u) << e;
        // Cuts off the three characters of "ok " to leave the path, which the assertion above has
        // made sure of.
        finished.insert(e.substr(3));
    }
    // The run is destroyed without a call to ShutDown. The references first and updater point into
    // it and must not be used from here on.
    m_Launch.reset();

    // The saved index lists group 0 and every fourth step of group 1, no more than finished.
    size_t savedOfGroup1 = 0;
    for (const TestResource& resource : Group1())
    {
        if (saved.count(resource.path))
        {
            ++savedOfGroup1;
            EXPECT_TRUE(finished.count(resource.path)) << resource.path;
        }
    }
    // Four files of 5000 bytes reach the 20000 threshold, so ten finished files contain two full
    // steps, which makes eight saved. The remaining two may be absent from the index.
    EXPECT_GE(savedOfGroup1, 8u);
    EXPECT_LT(savedOfGroup1, Group1().size());

    // Second launch: the read-write index parses, the cached remote index serves, and only the
    // files the saved index does not list are fetched.
    AssetModule& second = Start();
    ASSERT_EQ(PrepareAndCheck(), "");
    for (const TestResource& resource : Group1())
    {
        // Both counts are 0 or 1, so this checks that the new run's index lists a file exactly
        // when the index on disk did.
        EXPECT_EQ(second.ReadWriteIndex().ResourceInfos().count(resource.path), saved.count(resource.path))
            << resource.path;
    }
    EXPECT_TRUE(m_Launch->recorder.urls.empty());  // no index download
    IResourceUpdater& again = *second.ResourceUpdater();
    EXPECT_EQ(again.GetResourceGroupStatus(0), ResourceGroupStatus::UpToDate);
    std::set<std::string> missing;
    for (const TestResource& resource : Group1())
    {
        if (!saved.count(resource.path))
        {
            // The expected URLs all use the first root, because its one corrupt file belongs to
            // group 0.
            missing.insert(ResourceUrl(rootA, resource));
        }
        else
        {
            EXPECT_EQ(ReadFile(File(resource)), ContentOf(resource))
                << resource.path;  // nothing downloaded is lost
        }
    }
    // The callbacks are the ones from the first run and still write to events, so the old entries
    // have to go before the wait looks at the last one.
    events.clear();
    again.StartUpdatingResourceGroup(1, callbacks, {});
    FramesUntil([&] { return !events.empty() && events.back().rfind("group", 0) == 0; });
    ASSERT_EQ(events.back(), "group done");
    // Files download side by side, so the order is open and the URLs are compared as sets. The
    // size check after it catches what a set would hide: the same file fetched twice.
    EXPECT_EQ(std::set<std::string>(m_Launch->recorder.urls.begin(), m_Launch->recorder.urls.end()), missing);
    EXPECT_EQ(m_Launch->recorder.urls.size(), missing.size());
    for (const TestResource& resource : Group1())
    {
        EXPECT_EQ(ReadFile(File(resource)), ContentOf(resource)) << resource.path;
        // No temporary file may remain, including from downloads the kill cut off.
        EXPECT_FALSE(FileExists(File(resource) + ".tmp")) << resource.path;
    }
    // 3 plus 24 gives 27 entries: the three files downloaded for group 0 and all of group 1. The
    // shader is not among them, since it stays in the app folder.
    EXPECT_EQ(SavedPaths().size(), 3 + Group1().size());
}
