// AssetModule update check: installer-only mode, the cached remote index, retries across roots,
// the root rewrite, the three-party comparison, stale files, and failures through the callback.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "AssetModuleTestSupport.h"
#include "kestrel/framework/asset/AssetModule.Preparer.h"
#include "kestrel/framework/asset/AssetModule.UpdateChecker.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"

using namespace AssetModuleTest;
namespace fs = std::filesystem;

namespace
{

template <class Index>
Index IndexWith(std::initializer_list<TestResource> resources)
{
    Index index;
    for (const TestResource& resource : resources)
    {
        AddResource(index, resource);
    }
    return index;
}

// Writes the installer index, publishes the remote one under the rewritten roots, makes a module
// and prepares it; returns what the launch learns of the remote index.
AssetIndexRemoteFileInfo Launch(Rig& rig, const AssetIndexForInstaller& installer,
                                const AssetIndexForRemote& remote,
                                const std::function<void(AssetModule&)>& configure = {},
                                const std::vector<std::string>& rewrittenRoots = {kRoot})
{
    rig.WriteInstallerIndex(installer);
    AssetIndexRemoteFileInfo info = rig.PublishRemoteIndex(remote, rewrittenRoots);
    rig.NewModule(configure);
    EXPECT_EQ(rig.Prepare(), "");
    return info;
}

std::string IndexUrl(const std::string& root, const AssetIndexRemoteFileInfo& info)
{
    return root + "index_" + std::to_string(info.Crc32()) + ".dat";
}

const AssetIndexForInstaller kNoInstaller;

}  // namespace

TEST(AssetModuleUpdateCheckerTest, UpdatesDisabledUseTheInstallerContentAndIgnoreTheServer)
{
    Rig rig;
    rig.rootUrls.clear();  // no root at all: they are not looked at
    AssetIndexForInstaller installer =
        IndexWith<AssetIndexForInstaller>({{"base", 0, 10}, {"lang/en", 1, 20}});
    rig.WriteInstallerIndex(installer);
    WriteFile(rig.InReadWrite("old/bundle.dat"), Bytes(5, 1));
    WriteFile(rig.InReadWrite("remote_index.dat"), Bytes(5, 1));
    WriteFile(rig.InReadWrite("notificationsEx.bin"), Bytes(5, 1));
    rig.NewModule([](AssetModule& m) { m.SetUpdateIsEnabled(false); });
    ASSERT_EQ(rig.Prepare(), "");

    std::string result = "pending";
    UpdateCheckCallbackSet callbacks;
    callbacks.OnSuccess = [&](const std::any&) { result.clear(); };
    rig.module->CheckUpdate(nullptr, callbacks, {});
    EXPECT_EQ(result, "");  // within the call
    EXPECT_TRUE(rig.downloads.started.empty());

    EXPECT_FALSE(FileExists(rig.InReadWrite("old/bundle.dat")));
    EXPECT_FALSE(FileExists(rig.InReadWrite("remote_index.dat")));
    EXPECT_TRUE(FileExists(rig.InReadWrite("notificationsEx.bin")));
    const AssetIndexForReadWrite& readWrite = rig.module->ReadWriteIndex();
    EXPECT_TRUE(readWrite.ResourceInfos().empty());
    EXPECT_EQ(readWrite.ResourceGroupInfos(),
              rig.module->InstallerIndex().ResourceGroupInfos());  // shared records
    EXPECT_EQ(readWrite.AssetInfos().size(), rig.module->InstallerIndex().AssetInfos().size());
    IResourceUpdater& updater = *rig.module->ResourceUpdater();
    EXPECT_EQ(updater.GetAvailableResourceGroupIds(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(updater.GetResourceGroupStatus(0), ResourceGroupStatus::UpToDate);
    EXPECT_EQ(updater.GetResourceGroupStatus(1), ResourceGroupStatus::UpToDate);
    EXPECT_EQ(SavedReadWriteIndex(rig).ResourceGroupInfos().size(), 2u);
}

TEST(AssetModuleUpdateCheckerTest, ACachedRemoteIndexMatchingTheAdvertisedOneIsNotDownloaded)
{
    Rig rig;
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"base", 0, 10}});
    AssetIndexRemoteFileInfo info = Launch(rig, kNoInstaller, remote);
    AssetModule& m = *rig.module;

    EXPECT_TRUE(m.CheckNeedUpdate(info));  // nothing cached
    WriteFile(m.CachedRemoteIndexPath(), Bytes(rig.remoteIndexBytes.begin(), rig.remoteIndexBytes.end() - 1));
    EXPECT_TRUE(m.CheckNeedUpdate(info));  // other length
    Bytes sameLength = rig.remoteIndexBytes;
    sameLength[3] ^= 1;
    WriteFile(m.CachedRemoteIndexPath(), sameLength);
    EXPECT_TRUE(m.CheckNeedUpdate(info));  // other CRC-32
    WriteFile(m.CachedRemoteIndexPath(), rig.remoteIndexBytes);
    EXPECT_FALSE(m.CheckNeedUpdate(info));
    EXPECT_FALSE(m.CheckNeedDownloadRemoteIndex(info));

    std::string result = "pending";
    UpdateCheckCallbackSet callbacks;
    callbacks.OnSuccess = [&](const std::any&) { result.clear(); };
    m.CheckUpdate(&info, callbacks, {});
    EXPECT_EQ(result, "");
    EXPECT_TRUE(rig.downloads.started.empty());
    std::string copy = rig.InReadWrite("remote_index.dat_" + std::to_string(info.Crc32()));
    EXPECT_TRUE(FileExists(copy));
    EXPECT_EQ(rig.prefs->GetString("__remote_index"), copy);
    EXPECT_EQ(m.RemoteIndex().ResourceInfos().count("base"), 1u);
}

// The unpacked copy is a durable write: whole and synced under a temporary name while no copy
// exists yet, then renamed, then its folder synced; the read-write index is saved the same way.
TEST(AssetModuleUpdateCheckerTest, TheUnpackedRemoteIndexIsSyncedBeforeAndAfterItsRename)
{
    Rig rig;
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"base", 0, 10}});
    std::string copy;
    std::vector<std::string> syncs;  // what each sync after the launch saw
    auto watch = [&](const std::string& path)
    {
        if (copy.empty())
        {
            return;
        }
        const std::string copyState = FileExists(copy) ? "copy in place" : "copy missing";
        const std::optional<std::string> target =
            AtomicFileWriter::TargetNameOfTemp(fs::path(path).filename().string());
        if (path == fs::path(copy).parent_path().string())
        {
            syncs.push_back("folder, " + copyState);
        }
        else if (target == fs::path(copy).filename().string())
        {
            syncs.push_back(std::string("copy temp ") +
                            (ReadFile(path) == IndexBytes(remote) ? "whole" : "partial") + ", " + copyState);
        }
        else
        {
            syncs.push_back(target.value_or(path) + " temp");
        }
    };
    AssetIndexRemoteFileInfo info =
        Launch(rig, kNoInstaller, remote, [&](AssetModule& m) { m.SetSyncToDisk(watch); });
    copy = rig.InReadWrite("remote_index.dat_" + std::to_string(info.Crc32()));
    ASSERT_EQ(rig.CheckUpdate(info), "");
    EXPECT_EQ(syncs, (std::vector<std::string>{"copy temp whole, copy missing", "folder, copy in place",
                                               "index.dat temp", "folder, copy in place"}));
    EXPECT_EQ(ReadFile(copy), IndexBytes(remote));
}

// A launch that finds nothing new writes no index file: the read-write index it would save holds
// the bytes it was read from. The summaries are the first launch's; a changed remote index is saved.
TEST(AssetModuleUpdateCheckerTest, ALaunchWithNothingNewWritesNoIndexFile)
{
    Rig rig;
    AssetIndexForInstaller installer = IndexWith<AssetIndexForInstaller>({{"base", 0, 10, "h-base"}});
    std::vector<TestResource> resources = {{"base", 0, 10, "h-base"}, {"atlas", 0, 5, "h-atlas"}};
    for (int i = 0; i < 200; ++i)
    {
        resources.push_back({"cars/car_" + std::to_string(i),
                             1 + i % 3,
                             100 + i,
                             "h" + std::to_string(i),
                             {"atlas", "cars/car_" + std::to_string((i + 1) % 200)}});
    }
    AssetIndexForRemote remote;
    for (const TestResource& resource : resources)
    {
        AddResource(remote, resource);
    }
    auto summariesOf = [](const AssetModule& m)
    {
        std::map<int32_t, std::pair<int64_t, ResourceGroupUpdateSummary::Map>> seen;
        for (const auto& [id, summary] : m.ResourceGroupUpdateSummaries)
        {
            seen[id] = {summary->TotalSize(), summary->ResourcePathToSizeMap()};
        }
        return seen;
    };
    std::vector<std::string> syncs;
    auto watch = [&](AssetModule& m)
    { m.SetSyncToDisk([&](const std::string& path) { syncs.push_back(path); }); };

    AssetIndexRemoteFileInfo info = Launch(rig, installer, remote, watch);
    ASSERT_EQ(rig.CheckUpdate(info), "");
    const auto firstSummaries = summariesOf(*rig.module);
    ASSERT_EQ(firstSummaries.at(1).second.size(), 67u);
    EXPECT_FALSE(syncs.empty());
    const Bytes saved = ReadFile(rig.InReadWrite("index.dat"));

    for (int launch = 2; launch <= 3; ++launch)
    {
        SCOPED_TRACE(launch);
        syncs.clear();
        info = Launch(rig, installer, remote, watch);
        ASSERT_EQ(rig.CheckUpdate(info), "");
        EXPECT_TRUE(syncs.empty()) << syncs.front();
        EXPECT_EQ(ReadFile(rig.InReadWrite("index.dat")), saved);
        EXPECT_EQ(summariesOf(*rig.module), firstSummaries);
        // The read-write index carries the remote's records, as after any check.
        const AssetModule& m = *rig.module;
        ASSERT_EQ(m.ReadWriteIndex().ResourceBasicInfos().size(),
                  m.RemoteIndex().ResourceBasicInfos().size());
        for (const auto& [path, basic] : m.RemoteIndex().ResourceBasicInfos())
        {
            EXPECT_EQ(m.ReadWriteIndex().ResourceBasicInfos().at(path).get(), basic.get()) << path;
        }
        for (const auto& [path, asset] : m.RemoteIndex().AssetInfos())
        {
            EXPECT_EQ(m.ReadWriteIndex().AssetInfos().at(path).get(), asset.get()) << path;
        }
    }

    AddResource(remote, {"cars/new", 2, 7, "h-new"});
    syncs.clear();
    info = Launch(rig, installer, remote, watch);
    ASSERT_EQ(rig.CheckUpdate(info), "");
    EXPECT_EQ(SavedReadWriteIndex(rig).ResourceBasicInfos().count("cars/new"), 1u);
    EXPECT_EQ(summariesOf(*rig.module).at(2).second.count("cars/new"), 1u);
}

TEST(AssetModuleUpdateCheckerTest, EveryRootGetsItsAttemptsInOrderThenTheLastErrorIsReported)
{
    Rig rig;
    rig.rootUrls = {"https://a.example.com/res", "https://b.example.com/cdn"};
    const std::string rootA = "https://a.example.com/res/Android/1.4.2/";
    const std::string rootB = "https://b.example.com/cdn/Android/1.4.2/";
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"base", 0, 10}});
    AssetIndexRemoteFileInfo info = Launch(rig, kNoInstaller, remote, {}, {rootA, rootB});
    rig.downloads.faults[IndexUrl(rootA, info)] = {3, DownloadErrorCode::Timeout};
    rig.downloads.faults[IndexUrl(rootB, info)] = {3, DownloadErrorCode::Timeout};

    EXPECT_EQ(rig.CheckUpdate(info),
              "Cannot update remote index file. Error code is 'Timeout'. Error message is 'scripted fault'.");
    std::vector<std::string> expected = {IndexUrl(rootA, info), IndexUrl(rootA, info), IndexUrl(rootA, info),
                                         IndexUrl(rootB, info), IndexUrl(rootB, info), IndexUrl(rootB, info)};
    EXPECT_EQ(rig.downloads.StartedUrls(), expected);
    for (const auto& s : rig.downloads.started)
    {
        EXPECT_EQ(s.savePath, rig.module->CachedRemoteIndexPath());
    }
    EXPECT_EQ(rig.module->GetUpdateChecker()->Status, UpdateCheckerStatus::None);

    // The next check starts again from the first root.
    EXPECT_EQ(rig.CheckUpdate(info), "");
    EXPECT_EQ(rig.downloads.started.size(), 7u);
    EXPECT_EQ(rig.downloads.started.back().url, IndexUrl(rootA, info));
}

TEST(AssetModuleUpdateCheckerTest, TheSecondRootServesAfterTheFirstSpentItsAttempts)
{
    Rig rig;
    rig.rootUrls = {"https://a.example.com/res", "https://b.example.com/cdn"};
    const std::string rootA = "https://a.example.com/res/Android/1.4.2/";
    const std::string rootB = "https://b.example.com/cdn/Android/1.4.2/";
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"base", 0, 10}});
    AssetIndexRemoteFileInfo info = Launch(rig, kNoInstaller, remote, {}, {rootB});
    EXPECT_EQ(rig.CheckUpdate(info), "");
    EXPECT_EQ(rig.downloads.StartedUrls(),
              (std::vector<std::string>{IndexUrl(rootA, info), IndexUrl(rootA, info), IndexUrl(rootA, info),
                                        IndexUrl(rootB, info)}));

    // With no retries, one attempt per root.
    Rig once;
    once.rootUrls = rig.rootUrls;
    info = Launch(once, kNoInstaller, remote, [](AssetModule& m) { m.SetDownloadRetryCount(0); }, {rootB});
    EXPECT_EQ(once.CheckUpdate(info), "");
    EXPECT_EQ(once.downloads.StartedUrls(),
              (std::vector<std::string>{IndexUrl(rootA, info), IndexUrl(rootB, info)}));
}

TEST(AssetModuleUpdateCheckerTest, RootUrlsAreRewrittenOnceEachFromItsOwnText)
{
    struct Case
    {
        const char* root;
        const char* format;
        const char* rewritten;
    };
    const Case cases[] = {
        {"https://cdn.example.com/res", "{0}/", "https://cdn.example.com/res/Android/1.4.2/"},
        {"https://cdn.example.com", "{0}/", "https://cdn.example.com/Android/1.4.2/"},
        {"https://cdn.example.com/a/res", "{0}/", "https://cdn.example.com/res/Android/1.4.2/"},
        {"http://cdn.example.com:8080/res", "hot/{0}/", "http://cdn.example.com:8080/res/hot/Android/1.4.2/"},
        {"https://cdn.example.com/res", "", "https://cdn.example.com/res/"},
        // A trailing "/" would turn the reference into "//Android/...", a new host.
        {"https://cdn.example.com/res/", "{0}/", "https://cdn.example.com/res/Android/1.4.2/"},
        {"https://cdn.example.com/", "{0}/", "https://cdn.example.com/Android/1.4.2/"},
        {"http://a/", "{0}/", "http://a/Android/1.4.2/"},
        {"http://a/res", "{0}/", "http://a/res/Android/1.4.2/"},
        {"http://a:1/res", "{0}/", "http://a:1/res/Android/1.4.2/"},
        {"https://cdn.example.com/a/res//", "{0}/", "https://cdn.example.com/res/Android/1.4.2/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.root);
        Rig rig;
        rig.rootUrls = {c.root};
        AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"base", 0, 10}});
        AssetIndexRemoteFileInfo info =
            Launch(rig, kNoInstaller, remote,
                   [&](AssetModule& m) { m.SetUpdateRelativePathFormat(c.format); }, {c.rewritten});
        EXPECT_EQ(rig.CheckUpdate(info), "");
        EXPECT_EQ(rig.module->UpdateServerRootUrls()[0].ToString(), c.rewritten);
    }
}

TEST(AssetModuleUpdateCheckerTest, TheRewriteSurvivesAFailedCheckAndLogsNoUserInformation)
{
    Rig rig;
    rig.rootUrls = {"https://deploy:s3cret@cdn.example.com/res"};
    const std::string root = "https://deploy:s3cret@cdn.example.com/res/Android/1.4.2/";
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"base", 0, 10}});
    auto log = LogCapture::Install();
    AssetIndexRemoteFileInfo info =
        Launch(rig, kNoInstaller, remote, [](AssetModule& m) { m.SetDownloadRetryCount(0); }, {});
    EXPECT_NE(rig.CheckUpdate(info), "");
    rig.downloads.files[IndexUrl(root, info)] = rig.remoteIndexBytes;
    EXPECT_EQ(rig.CheckUpdate(info), "");
    EXPECT_EQ(rig.module->UpdateServerRootUrls()[0].ToString(), root);
    ASSERT_EQ(log->lines.size(), 1u);  // rewritten once
    EXPECT_EQ(log->lines[0].second, "RootUrls[0] == https://cdn.example.com/res/Android/1.4.2/");
    for (const auto& line : log->lines)
    {
        EXPECT_EQ(line.second.find("s3cret"), std::string::npos);
    }
}

TEST(AssetModuleUpdateCheckerTest, TheThreePartyComparisonDecidesWhatIsDeletedAndWhatIsDownloaded)
{
    Rig rig;
    AssetIndexForInstaller installer =
        IndexWith<AssetIndexForInstaller>({{"inst-same", 0, 10, "h1"}, {"inst-diff", 0, 11, "h1"}});
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({
        {"inst-same", 0, 10, "h1"},    // the installer's copy serves
        {"inst-diff", 0, 12, "h9"},    // the installer's copy is old: download
        {"rw-same", 0, 20, "h2"},      // downloaded before: serves
        {"rw-diff", 1, 30, "h3"},      // downloaded before, now changed: download
        {"remote-only", 1, 40, "h4"},  // new: download
    });
    AssetIndexForReadWrite previous = IndexWith<AssetIndexForReadWrite>({
        {"rw-only", 0, 5, "h5"},
        {"sub/gone", 0, 5, "h6"},
        {"inst-same", 0, 10, "h1"},
        {"rw-same", 0, 20, "h2"},
        {"rw-diff", 1, 30, "h-old"},
    });
    WriteFile(rig.InReadWrite("index.dat"), IndexBytes(previous));
    for (const char* f :
         {"rw-only.dat", "rw-only.dat.tmp", "sub/gone.dat", "inst-same.dat", "rw-same.dat", "rw-diff.dat"})
    {
        WriteFile(rig.InReadWrite(f), Bytes(5, 7));
    }
    AssetIndexRemoteFileInfo info = Launch(rig, installer, remote);
    ASSERT_EQ(rig.CheckUpdate(info), "");
    AssetModule& m = *rig.module;

    EXPECT_EQ(m.GetUpdateChecker()->ResourcesToDelete(), (PathSet{"rw-only", "sub/gone", "inst-same"}));
    for (const char* gone : {"rw-only.dat", "rw-only.dat.tmp", "sub/gone.dat", "sub", "inst-same.dat"})
    {
        EXPECT_FALSE(FileExists(rig.InReadWrite(gone))) << gone;
    }
    EXPECT_TRUE(FileExists(rig.InReadWrite("rw-same.dat")));
    EXPECT_TRUE(FileExists(rig.InReadWrite("rw-diff.dat")));  // replaced only by its download
    std::vector<std::string> listed;
    AssetIndexForReadWrite saved = SavedReadWriteIndex(rig);
    for (const auto& [path, record] : saved.ResourceInfos())
    {
        listed.push_back(path);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"rw-diff", "rw-same"}));
    EXPECT_EQ(m.ReadWriteIndex().ResourceInfos().at("rw-diff")->Hash, "h-old");

    ASSERT_EQ(m.ResourceGroupUpdateSummaries.size(), 2u);
    const ResourceGroupUpdateSummary& group0 = *m.ResourceGroupUpdateSummaries.at(0);
    const ResourceGroupUpdateSummary& group1 = *m.ResourceGroupUpdateSummaries.at(1);
    EXPECT_EQ(group0.TotalSize(), 10 + 12 + 20);
    EXPECT_EQ(group0.RemainingSize(), 12);
    EXPECT_EQ(group0.ResourcePathToSizeMap(), (ResourceGroupUpdateSummary::Map{{"inst-diff", 12}}));
    EXPECT_EQ(group1.TotalSize(), 70);
    EXPECT_EQ(group1.RemainingSize(), 70);
    EXPECT_EQ(group1.ResourcePathToSizeMap(),
              (ResourceGroupUpdateSummary::Map{{"remote-only", 40}, {"rw-diff", 30}}));

    // The read-write index now carries the remote view, the records shared.
    EXPECT_EQ(m.ReadWriteIndex().ResourceBasicInfos().at("remote-only").get(),
              m.RemoteIndex().ResourceBasicInfos().at("remote-only").get());
    EXPECT_EQ(m.ReadWriteIndex().ResourceGroupInfos(), m.RemoteIndex().ResourceGroupInfos());
}

TEST(AssetModuleUpdateCheckerTest, SuccessBuildsTheForwardDependencies)
{
    Rig rig;
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({
        {"shaders", 0, 1, "", {"ui/main", "ui/shop"}},
        {"atlas", 0, 1, "", {"ui/main"}},
        {"ui/main", 0, 1},
        {"ui/shop", 0, 1},
    });
    AssetIndexRemoteFileInfo info = Launch(rig, kNoInstaller, remote);
    ASSERT_EQ(rig.CheckUpdate(info), "");
    const ResourceBasicInfoMap& basics = rig.module->ReadWriteIndex().ResourceBasicInfos();
    EXPECT_EQ(basics.at("ui/main")->DependencyResourcePaths(), (PathSet{"shaders", "atlas"}));
    EXPECT_EQ(basics.at("ui/shop")->DependencyResourcePaths(), (PathSet{"shaders"}));
    EXPECT_TRUE(basics.at("shaders")->DependencyResourcePaths().empty());
}

TEST(AssetModuleUpdateCheckerTest, AnInconsistentRemoteIndexFailsThroughTheCallback)
{
    struct Case
    {
        const char* name;
        std::function<void(AssetIndexForRemote&)> spoil;
    };
    const Case cases[] = {
        {"resource without basic info", [](AssetIndexForRemote& r) { r.ResourceBasicInfos().erase("b"); }},
        {"group not listed", [](AssetIndexForRemote& r) { r.ResourceBasicInfos().at("b")->GroupId = 7; }},
        {"depending resource unknown", [](AssetIndexForRemote& r)
         { r.ResourceBasicInfos().at("b")->DependingResourcePaths().insert("ghost"); }},
        {"group listed twice",
         [](AssetIndexForRemote& r)
         {
             AddGroup(r, 9);
             r.ResourceGroupInfos().push_back(r.ResourceGroupInfos().back());
         }},
        {"negative size", [](AssetIndexForRemote& r) { r.ResourceInfos().at("b")->Size = -5; }},
        {"resource named like the index",
         [](AssetIndexForRemote& r) {
             AddResource(r, {"Index", 0, 3});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"a", 0, 10}, {"b", 0, 10}});
        c.spoil(remote);
        AssetIndexForReadWrite previous = IndexWith<AssetIndexForReadWrite>({{"old", 0, 5}});
        WriteFile(rig.InReadWrite("index.dat"), IndexBytes(previous));
        AssetIndexRemoteFileInfo info = Launch(rig, kNoInstaller, remote);
        std::string message = rig.CheckUpdate(info);
        EXPECT_EQ(message.rfind("Cannot parse cached remote index file. Inner exception is '", 0), 0u)
            << message;
        EXPECT_EQ(rig.module->GetUpdateChecker()->Status, UpdateCheckerStatus::None);
        // Nothing of the bad index reached the read-write index.
        EXPECT_EQ(SavedReadWriteIndex(rig).ResourceInfos().count("old"), 1u);
        EXPECT_TRUE(rig.module->ReadWriteIndex().AssetInfos().empty());
        EXPECT_EQ(rig.module->ReadWriteIndex().ResourceGroupInfos().size(), 1u);
    }
}

TEST(AssetModuleUpdateCheckerTest, ACheckRetriedAfterAFailedComparisonStartsClean)
{
    Rig rig;
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"a", 0, 10}, {"b", 1, 20}});
    AssetIndexForReadWrite previous = IndexWith<AssetIndexForReadWrite>({{"stale", 0, 5}});
    WriteFile(rig.InReadWrite("index.dat"), IndexBytes(previous));
    // The stale file's name is taken by a folder with content: it cannot be deleted.
    WriteFile(rig.InReadWrite("stale.dat/inside"), Bytes{1});
    AssetIndexRemoteFileInfo info = Launch(rig, kNoInstaller, remote);
    std::string message = rig.CheckUpdate(info);
    EXPECT_EQ(message.rfind("Cannot delete stale resources. Inner exception is '", 0), 0u) << message;
    EXPECT_EQ(rig.module->GetUpdateChecker()->Status, UpdateCheckerStatus::None);
    EXPECT_EQ(rig.module->ResourceGroupUpdateSummaries.size(), 2u);

    fs::remove_all(rig.InReadWrite("stale.dat"));
    EXPECT_EQ(rig.CheckUpdate(info), "");
    EXPECT_EQ(rig.module->ResourceGroupUpdateSummaries.size(), 2u);
    EXPECT_EQ(rig.module->ResourceGroupUpdateSummaries.at(1)->RemainingSize(), 20);
    EXPECT_EQ(rig.downloads.started.size(), 1u);  // the cached index served the retry
    EXPECT_EQ(SavedReadWriteIndex(rig).ResourceInfos().count("stale"), 0u);
}

TEST(AssetModuleUpdateCheckerTest, AReadWriteIndexThatCannotBeSavedFailsTheCheck)
{
    Rig rig;
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"a", 0, 10}});
    WriteFile(rig.InReadWrite("index.dat/blocker"), Bytes{1});  // a folder where the index goes
    AssetIndexRemoteFileInfo info = Launch(rig, kNoInstaller, remote);
    std::string message = rig.CheckUpdate(info);
    EXPECT_EQ(message.rfind("Cannot write to read-write index file. Inner exception is '", 0), 0u) << message;
    EXPECT_EQ(rig.module->GetUpdateChecker()->Status, UpdateCheckerStatus::None);
    EXPECT_THROW(rig.module->GetAssetResourceGroupId("a"), InvalidOperationException);
    EXPECT_THROW(rig.module->ResourceUpdater()->GetAvailableResourceGroupIds(), InvalidOperationException);
}

TEST(AssetModuleUpdateCheckerTest, MisuseIsThrownAndLeavesTheCheckReadyToRun)
{
    Rig rig;
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"a", 0, 10}});
    AssetIndexRemoteFileInfo info = Launch(rig, kNoInstaller, remote);
    AssetModule& m = *rig.module;
    try
    {
        m.CheckUpdate(nullptr, {}, {});
        FAIL() << "no error";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "Remote index file info is invalid.");
    }
    EXPECT_EQ(m.GetUpdateChecker()->Status, UpdateCheckerStatus::None);
    EXPECT_EQ(rig.CheckUpdate(info), "");
    try
    {
        m.CheckUpdate(&info, {}, {});
        FAIL() << "no error";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "Update checking already run.");
    }

    Rig noRoots;
    noRoots.rootUrls.clear();
    info = Launch(noRoots, kNoInstaller, remote);
    try
    {
        noRoots.module->CheckUpdate(&info, {}, {});
        FAIL() << "no error";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "Root URL for any update server hasn't been set.");
    }
    EXPECT_EQ(noRoots.module->GetUpdateChecker()->Status, UpdateCheckerStatus::None);
}

TEST(AssetModuleUpdateCheckerTest, FailuresWithoutAFailureCallbackAreRaised)
{
    Rig rig;
    AssetIndexForRemote remote = IndexWith<AssetIndexForRemote>({{"a", 0, 10}});
    AssetIndexRemoteFileInfo info =
        Launch(rig, kNoInstaller, remote, [](AssetModule& m) { m.SetDownloadRetryCount(0); }, {});
    rig.module->CheckUpdate(&info, {}, {});
    try
    {
        rig.downloads.ServeAll();
        FAIL() << "no error";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(),
                     "Cannot update remote index file. Error code is 'Web'. Error message is 'HTTP 404'.");
    }
    EXPECT_EQ(rig.module->GetUpdateChecker()->Status, UpdateCheckerStatus::None);

    // A damaged cached index: the error raised carries its cause.
    WriteFile(rig.module->CachedRemoteIndexPath(), Bytes(static_cast<size_t>(info.FileSize()), 0));
    Bytes junk(static_cast<size_t>(info.FileSize()), 0);
    AssetIndexRemoteFileInfo junkInfo(1, Crc(junk), info.FileSize());
    try
    {
        rig.module->CheckUpdate(&junkInfo, {}, {});
        FAIL() << "no error";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ(e.what(), "");
        EXPECT_THROW(std::rethrow_exception(e.InnerException()), FormatException);
    }
    EXPECT_EQ(rig.module->GetUpdateChecker()->Status, UpdateCheckerStatus::None);
}
