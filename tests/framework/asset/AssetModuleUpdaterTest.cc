// AssetModule resource-group updater: gates, save thresholds, per-file retries and fail-over,
// syncs before saves, group failure and quiet stops, and the read-only summary.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "AssetModuleTestSupport.h"
#include "kestrel/framework/asset/AssetModule.Updater.h"
#include "kestrel/framework/core/Exceptions.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using namespace AssetModuleTest;
namespace fs = std::filesystem;

namespace
{

class AssetModuleUpdaterTest : public ::testing::Test
{
protected:
    // Checks against a remote index of resources with an empty installer and no earlier downloads;
    // the index and the files are on the fake server under the rewritten roots given.
    void Check(const std::vector<TestResource>& resources,
               const std::function<void(AssetModule&)>& configure = {},
               const std::vector<std::string>& rewrittenRoots = {kRoot})
    {
        AssetIndexForRemote remote;
        for (const TestResource& resource : resources)
        {
            AddResource(remote, resource);
        }
        rig->WriteInstallerIndex(AssetIndexForInstaller());
        AssetIndexRemoteFileInfo info = rig->PublishRemoteIndex(remote, rewrittenRoots);
        rig->PublishResources(resources, rewrittenRoots);
        rig->NewModule(configure);
        ASSERT_EQ(rig->Prepare(), "");
        ASSERT_EQ(rig->CheckUpdate(info), "");
        rig->downloads.started.clear();
        updater = rig->module->ResourceUpdater();
    }

    ResourceGroupUpdateCallbackSet Callbacks()
    {
        ResourceGroupUpdateCallbackSet set;
        set.OnSingleSuccess = [this](const std::string& path, int64_t size, const std::any& context)
        { events.push_back("success " + path + " " + std::to_string(size) + Ctx(context)); };
        set.OnSingleFailure =
            [this](const std::string& path, const std::string& message, const std::any& context)
        { events.push_back("failure " + path + ": " + message + Ctx(context)); };
        set.OnSingleProgress =
            [this](const std::string& path, int64_t done, int64_t size, const std::any& context)
        {
            events.push_back("progress " + path + " " + std::to_string(done) + "/" + std::to_string(size) +
                             Ctx(context));
        };
        set.OnAllFailure = [this](const std::string& message, const std::any& context)
        { events.push_back("all-failure: " + message + Ctx(context)); };
        set.OnAllSuccess = [this](const std::any& context)
        { events.push_back("all-success" + Ctx(context)); };
        return set;
    }

    static std::string Ctx(const std::any& context)
    {
        const int* n = std::any_cast<int>(&context);
        return n ? " #" + std::to_string(*n) : "";
    }

    // The running download of a resource.
    int IdOf(const std::string& path)
    {
        for (int id : rig->downloads.RunningIds())
        {
            if (rig->downloads.Info(id).SavePath() == rig->InReadWrite(path + ".dat"))
            {
                return id;
            }
        }
        ADD_FAILURE() << "no download of " << path;
        return 0;
    }

    // Ends the running download of a resource as the real module does: its file is in place.
    void Finish(const std::string& path) { rig->downloads.Succeed(IdOf(path), Bytes{1, 2, 3}); }

    size_t SavedCount()
    {
        return FileExists(rig->InReadWrite("index.dat")) ? SavedReadWriteIndex(*rig).ResourceInfos().size()
                                                         : 0;
    }

    std::unique_ptr<Rig> rig = std::make_unique<Rig>();
    IResourceUpdater* updater = nullptr;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(AssetModuleUpdaterTest, EveryMemberWaitsForTheUpdateCheck)
{
    rig->NewModule();
    IResourceUpdater& u = *rig->module->ResourceUpdater();
    EXPECT_FALSE(u.IsReady());
    std::vector<int32_t> ids;
    const std::vector<std::function<void()>> calls = {
        [&] { u.GetAvailableResourceGroupIds(); },   [&] { u.GetAvailableResourceGroupIds(&ids); },
        [&] { u.GetResourceGroupStatus(0); },        [&] { u.StartUpdatingResourceGroup(0, {}, {}); },
        [&] { u.StopUpdatingResourceGroup(0); },     [&] { u.StopAllUpdatingResourceGroups(); },
        [&] { u.GetResourceGroupUpdateSummary(0); },
    };
    for (const auto& call : calls)
    {
        EXPECT_EQ(ErrorOf(call), "Not ready.");
    }
}

TEST_F(AssetModuleUpdaterTest, GroupGatesInTheirOrder)
{
    Check({{"common", 0, 100}, {"lang/en", 1, 200}, {"lang/de", 2, 300}});
    EXPECT_TRUE(updater->IsReady());
    EXPECT_EQ(updater->GetAvailableResourceGroupIds(), (std::vector<int32_t>{0, 1, 2}));
    std::vector<int32_t> ids{9, 9};
    updater->GetAvailableResourceGroupIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_THROW(updater->GetAvailableResourceGroupIds(nullptr), ArgumentNullException);

    EXPECT_EQ(ErrorOf([&] { updater->StartUpdatingResourceGroup(5, {}, {}); }),
              "Resource group '5' is not available.");
    try
    {
        updater->GetResourceGroupStatus(5);
    }
    catch (const ArgumentException& e)
    {
        EXPECT_EQ(e.ParamName(), "groupId");
    }
    EXPECT_EQ(ErrorOf([&] { updater->StartUpdatingResourceGroup(1, {}, {}); }),
              "You have to update resource group 0 first.");
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::BeingUpdated);
    EXPECT_EQ(ErrorOf([&] { updater->StartUpdatingResourceGroup(0, {}, {}); }),
              "Resource group '0' is being updated.");
    EXPECT_EQ(ErrorOf([&] { updater->StartUpdatingResourceGroup(2, {}, {}); }),
              "You have to update resource group 0 first.");
    rig->downloads.ServeAll();
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::UpToDate);
    EXPECT_EQ(ErrorOf([&] { updater->StartUpdatingResourceGroup(0, {}, {}); }),
              "Resource group '0' is already up-to-date.");

    // Groups other than 0 may run together.
    updater->StartUpdatingResourceGroup(2, Callbacks(), {});
    updater->StartUpdatingResourceGroup(1, Callbacks(), {});
    EXPECT_EQ(rig->downloads.RunningIds().size(), 2u);

    rig->module->ResourceGroupUpdateSummaries.erase(1);
    EXPECT_EQ(ErrorOf([&] { updater->GetResourceGroupUpdateSummary(1); }),
              "Oops! Cannot find resource summary for group '1'.");
}

TEST_F(AssetModuleUpdaterTest, WithoutAGroupZeroAnyGroupMayStart)
{
    Check({{"a", 3, 10}, {"b", 4, 10}});
    updater->StartUpdatingResourceGroup(4, Callbacks(), {});
    rig->downloads.ServeAll();
    EXPECT_EQ(updater->GetResourceGroupStatus(4), ResourceGroupStatus::UpToDate);
    EXPECT_EQ(updater->GetResourceGroupStatus(3), ResourceGroupStatus::OutOfDate);
}

TEST_F(AssetModuleUpdaterTest, TheReadWriteIndexIsSavedPerStepAndAtTheGroupsEnd)
{
    struct Case
    {
        int files;
        std::vector<size_t> listedAfterEachFile;  // what the saved index lists when each file is reported
    };
    const Case cases[] = {{2, {0, 2}}, {3, {0, 2, 3}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.files);
        rig = std::make_unique<Rig>();  // a new folder per case
        std::vector<TestResource> resources;
        for (int i = 0; i < c.files; ++i)
        {
            resources.push_back({"f" + std::to_string(i), 0, 600000});
        }
        Check(resources);
        size_t savedAtCheck = SavedCount();
        EXPECT_EQ(savedAtCheck, 0u);
        std::vector<size_t> listed;
        ResourceGroupUpdateCallbackSet set;
        set.OnSingleSuccess = [&](const std::string&, int64_t, const std::any&)
        { listed.push_back(SavedCount()); };
        updater->StartUpdatingResourceGroup(0, set, {});
        for (int i = 0; i < c.files; ++i)
        {
            Finish("f" + std::to_string(i));
        }
        EXPECT_EQ(listed, c.listedAfterEachFile);
        EXPECT_EQ(rig->module->GetUpdater()->UpdatedBytesBeforeSavingReadWriteIndex(), 0);
    }
}

TEST_F(AssetModuleUpdaterTest, AFileFailingOnTheFirstRootSucceedsOnTheSecond)
{
    rig->rootUrls = {"https://a.example.com/res", "https://b.example.com/res"};
    const std::string rootA = "https://a.example.com/res/Android/1.4.2/";
    const std::string rootB = "https://b.example.com/res/Android/1.4.2/";
    TestResource file{"ui/main", 0, 1000};
    Check({file}, {}, {rootA});
    rig->PublishResources({file}, {rootA, rootB});
    rig->downloads.faults[ResourceUrl(rootA, file)] = {3, DownloadErrorCode::Timeout};
    updater->StartUpdatingResourceGroup(0, Callbacks(), 7);
    rig->downloads.ServeAll();
    EXPECT_EQ(events, (std::vector<std::string>{"success ui/main 1000 #7", "all-success #7"}));
    EXPECT_EQ(rig->downloads.StartedUrls(),
              (std::vector<std::string>{ResourceUrl(rootA, file), ResourceUrl(rootA, file),
                                        ResourceUrl(rootA, file), ResourceUrl(rootB, file)}));
    EXPECT_EQ(ReadFile(rig->InReadWrite("ui/main.dat")), ContentOf(file));
    EXPECT_EQ(SavedReadWriteIndex(*rig).ResourceInfos().count("ui/main"), 1u);
}

// Each root gets the first attempt and the full retry count, the later ones too.
TEST_F(AssetModuleUpdaterTest, EveryRootGetsTheFullRetryCountBeforeTheFileFails)
{
    rig->rootUrls = {"https://a.example.com/res", "https://b.example.com/res"};
    const std::string rootA = "https://a.example.com/res/Android/1.4.2/";
    const std::string rootB = "https://b.example.com/res/Android/1.4.2/";
    TestResource file{"ui/main", 0, 1000};
    Check({file}, [](AssetModule& m) { m.SetDownloadRetryCount(2); }, {rootA});
    rig->downloads.files.clear();  // every attempt fails
    updater->StartUpdatingResourceGroup(0, Callbacks(), 7);
    rig->downloads.ServeAll();
    const std::string a = ResourceUrl(rootA, file);
    const std::string b = ResourceUrl(rootB, file);
    EXPECT_EQ(rig->downloads.StartedUrls(), (std::vector<std::string>{a, a, a, b, b, b}));
    const std::string message = "Download failed for 'ui/main' from '" + b +
                                "'. Inner error code is 'Web'. Inner error message is 'HTTP 404'.";
    EXPECT_EQ(events, (std::vector<std::string>{"failure ui/main: " + message + " #7",
                                                "all-failure: " + message + " #7"}));
}

TEST_F(AssetModuleUpdaterTest, AFileFailingEverywhereFailsTheGroupWhichThenResumesWithWhatIsLeft)
{
    Check({{"x", 0, 100}, {"y", 0, 200}, {"z", 0, 300}});
    updater->StartUpdatingResourceGroup(0, Callbacks(), 1);
    int z = IdOf("z");
    Finish("y");
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        rig->downloads.Fail(IdOf("x"), DownloadErrorCode::Network, "cut");
    }
    std::string url =
        kRoot + "x_" + std::to_string(rig->module->RemoteIndex().ResourceInfos().at("x")->Crc32) + ".dat";
    std::string message = "Download failed for 'x' from '" + url +
                          "'. Inner error code is 'Network'. Inner error message is 'cut'.";
    EXPECT_EQ(events, (std::vector<std::string>{"success y 200 #1", "failure x: " + message + " #1",
                                                "all-failure: " + message + " #1"}));
    EXPECT_EQ(rig->downloads.stopped, (std::vector<std::pair<int, bool>>{{z, true}}));
    EXPECT_TRUE(rig->downloads.RunningIds().empty());
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::OutOfDate);
    // The finished file was saved when the group was forgotten.
    EXPECT_EQ(SavedReadWriteIndex(*rig).ResourceInfos().count("y"), 1u);

    rig->downloads.started.clear();
    events.clear();
    updater->StartUpdatingResourceGroup(0, Callbacks(), 2);
    EXPECT_EQ(rig->downloads.started.size(), 2u);  // x and z only
    Finish("x");
    Finish("z");
    EXPECT_EQ(events, (std::vector<std::string>{"success x 100 #2", "success z 300 #2", "all-success #2"}));
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::UpToDate);
}

TEST_F(AssetModuleUpdaterTest, StopsAreQuietAndSaveWhatFinished)
{
    Check({{"x", 0, 100}, {"y", 0, 200}});
    EXPECT_FALSE(updater->StopUpdatingResourceGroup(0));
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    int x = IdOf("x");
    DownloadTaskInfo xInfo = rig->downloads.Info(x);
    Finish("y");
    EXPECT_EQ(SavedCount(), 0u);
    EXPECT_TRUE(updater->StopUpdatingResourceGroup(0));
    EXPECT_EQ(rig->downloads.stopped, (std::vector<std::pair<int, bool>>{{x, true}}));
    EXPECT_EQ(SavedCount(), 1u);
    EXPECT_EQ(rig->module->GetUpdater()->UpdatedBytesBeforeSavingReadWriteIndex(), 0);

    // A report that arrives anyway for the stopped download changes nothing.
    rig->downloads.LateSuccess(rig->downloads.started[0], xInfo);
    EXPECT_EQ(events, (std::vector<std::string>{"success y 200"}));
    EXPECT_EQ(updater->GetResourceGroupUpdateSummary(0)->RemainingSize(), 100);
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::OutOfDate);

    // Nor does one from before a restart of the group.
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    rig->downloads.LateSuccess(rig->downloads.started[0], xInfo);
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::BeingUpdated);
    updater->StopAllUpdatingResourceGroups();
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::OutOfDate);
    EXPECT_TRUE(rig->downloads.RunningIds().empty());
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(AssetModuleUpdaterTest, TheGroupIsUpToDateWhenItsSuccessIsReportedAndProgressIsPerFile)
{
    Check({{"x", 0, 100}, {"y", 0, 200}});
    ResourceGroupUpdateCallbackSet set = Callbacks();
    ResourceGroupStatus seen = ResourceGroupStatus::OutOfDate;
    set.OnAllSuccess = [&](const std::any&) { seen = updater->GetResourceGroupStatus(0); };
    updater->StartUpdatingResourceGroup(0, set, 3);
    rig->downloads.Progress(IdOf("x"), 40);
    rig->downloads.Progress(IdOf("y"), 150);
    Finish("x");
    Finish("y");
    EXPECT_EQ(seen, ResourceGroupStatus::UpToDate);
    EXPECT_EQ(events, (std::vector<std::string>{"progress x 40/100 #3", "progress y 150/200 #3",
                                                "success x 100 #3", "success y 200 #3"}));
    std::shared_ptr<ResourceGroupUpdateSummary> summary = updater->GetResourceGroupUpdateSummary(0);
    EXPECT_EQ(summary->TotalSize(), 300);
    EXPECT_EQ(summary->RemainingSize(), 0);
    EXPECT_EQ(summary->Count(), 0);
}

TEST_F(AssetModuleUpdaterTest, MissingFailureCallbacksRaiseAfterTheGroupIsForgotten)
{
    Check({{"x", 0, 100}, {"y", 0, 200}}, [](AssetModule& m) { m.SetDownloadRetryCount(0); });
    ResourceGroupUpdateCallbackSet noSingle = Callbacks();
    noSingle.OnSingleFailure = nullptr;
    updater->StartUpdatingResourceGroup(0, noSingle, {});
    int y = IdOf("y");
    EXPECT_THROW(rig->downloads.Fail(IdOf("x"), DownloadErrorCode::Web, "404"), InvalidOperationException);
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::OutOfDate);
    EXPECT_EQ(rig->downloads.stopped, (std::vector<std::pair<int, bool>>{{y, true}}));
    EXPECT_TRUE(events.empty());

    ResourceGroupUpdateCallbackSet noAll = Callbacks();
    noAll.OnAllFailure = nullptr;
    updater->StartUpdatingResourceGroup(0, noAll, {});
    try
    {
        rig->downloads.Fail(IdOf("x"), DownloadErrorCode::Web, "404");
        FAIL() << "no error";
    }
    catch (const Exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("Download failed for 'x'"), std::string::npos);
    }
    EXPECT_EQ(events.size(), 1u);  // the file's failure
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::OutOfDate);
}

TEST_F(AssetModuleUpdaterTest, AReadWriteIndexThatCannotBeSavedFailsTheFileAndTheGroup)
{
    Check({{"x", 0, 100}, {"y", 0, 200}},
          [](AssetModule& m) { m.SetUpdateSizeBeforeSavingReadWriteIndex(0); });
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    int y = IdOf("y");
    fs::remove(rig->InReadWrite("index.dat"));
    WriteFile(rig->InReadWrite("index.dat/blocker"), Bytes{1});
    Finish("x");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(
        events[0].rfind(
            "failure x: Cannot save read-write index. Inner exception is 'VEX.Kestrel.Core.IOException: ", 0),
        0u)
        << events[0];
    EXPECT_EQ(events[1].rfind("all-failure: Cannot save read-write index. Inner exception is '", 0), 0u)
        << events[1];
    EXPECT_EQ(rig->downloads.stopped, (std::vector<std::pair<int, bool>>{{y, true}}));
    EXPECT_EQ(updater->GetResourceGroupStatus(0), ResourceGroupStatus::OutOfDate);
}

TEST_F(AssetModuleUpdaterTest, EachSaveFirstSyncsTheFilesItIsAboutToListAndTheirFolders)
{
    Check({{"ui/a", 0, 100}, {"ui/b", 0, 100}, {"c", 0, 100}},
          [](AssetModule& m) { m.SetUpdateSizeBeforeSavingReadWriteIndex(150); });
    std::vector<std::string> synced;
    std::vector<size_t> listedWhenSynced;
    rig->module->GetUpdater()->SetSyncToDisk(
        [&](const std::string& path)
        {
            synced.push_back(path);
            listedWhenSynced.push_back(SavedCount());
        });
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    // The updater's own syncs replace the download module's per-file one.
    for (int id : rig->downloads.RunningIds())
    {
        EXPECT_FALSE(rig->downloads.Info(id).FlushToDisk());
    }
    const std::string root = rig->module->ReadWritePath();

    Finish("ui/a");
    EXPECT_TRUE(synced.empty());  // below the save step: no save, nothing to sync yet
    Finish("ui/b");
    EXPECT_EQ(synced, (std::vector<std::string>{rig->InReadWrite("ui/a.dat"), rig->InReadWrite("ui/b.dat"),
                                                root, rig->InReadWrite("ui")}));
    EXPECT_EQ(listedWhenSynced, (std::vector<size_t>(4, 0)));  // all before the index lists them
    EXPECT_EQ(SavedCount(), 2u);
    EXPECT_TRUE(rig->module->GetUpdater()->ResourcesToSyncBeforeSaving().empty());

    synced.clear();
    Finish("c");  // the group's end: only what finished since the last save
    EXPECT_EQ(synced, (std::vector<std::string>{rig->InReadWrite("c.dat"), root}));
    EXPECT_EQ(SavedCount(), 3u);
}

TEST_F(AssetModuleUpdaterTest, AFileReplacingOneTheSavedIndexListsIsSyncedBeforeItsRename)
{
    Check({{"ui/a", 0, 100}, {"ui/b", 0, 100}});
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    Finish("ui/a");
    Finish("ui/b");
    ASSERT_EQ(SavedCount(), 2u);

    // The next launch finds a new version of ui/a only: its download overwrites the file the
    // saved index lists.
    Check({{"ui/a", 0, 120}, {"ui/b", 0, 100}});
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    ASSERT_EQ(rig->downloads.RunningIds().size(), 1u);
    EXPECT_TRUE(rig->downloads.Info(IdOf("ui/a")).FlushToDisk());
}

TEST_F(AssetModuleUpdaterTest, AFailingSyncFailsTheSaveAndKeepsTheFilesForTheNextOne)
{
    Check({{"x", 0, 100}, {"y", 0, 200}},
          [](AssetModule& m) { m.SetUpdateSizeBeforeSavingReadWriteIndex(0); });
    AssetModule::Updater& u = *rig->module->GetUpdater();
    bool failing = true;
    std::vector<std::string> synced;
    u.SetSyncToDisk(
        [&](const std::string& path)
        {
            if (failing)
            {
                throw IOException("disk gone");
            }
            synced.push_back(path);
        });
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    int y = IdOf("y");
    Finish("x");
    const std::string message =
        "Cannot save read-write index. Inner exception is 'VEX.Kestrel.Core.IOException: disk gone'.";
    EXPECT_EQ(events, (std::vector<std::string>{"failure x: " + message, "all-failure: " + message}));
    EXPECT_EQ(rig->downloads.stopped, (std::vector<std::pair<int, bool>>{{y, true}}));
    EXPECT_EQ(SavedCount(), 0u);  // nothing listed that may not be on the disk
    EXPECT_EQ(u.ResourcesToSyncBeforeSaving(), (std::set<std::string>{"x"}));

    // The next save syncs x too.
    failing = false;
    events.clear();
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    Finish("y");
    EXPECT_EQ(events, (std::vector<std::string>{"success y 200", "all-success"}));
    EXPECT_EQ(synced, (std::vector<std::string>{rig->InReadWrite("x.dat"), rig->InReadWrite("y.dat"),
                                                rig->module->ReadWritePath()}));
    EXPECT_EQ(SavedCount(), 2u);
    EXPECT_TRUE(u.ResourcesToSyncBeforeSaving().empty());
}

TEST_F(AssetModuleUpdaterTest, OnlyZeroSizedFilesLeftMeansUpToDate)
{
    Check({{"empty", 1, 0}, {"x", 0, 10}});
    EXPECT_EQ(updater->GetResourceGroupUpdateSummary(1)->Count(), 1);
    EXPECT_EQ(updater->GetResourceGroupStatus(1), ResourceGroupStatus::UpToDate);
    EXPECT_EQ(ErrorOf([&] { updater->StartUpdatingResourceGroup(1, {}, {}); }),
              "Resource group '1' is already up-to-date.");
}

TEST_F(AssetModuleUpdaterTest, TheSummaryIsAReadOnlyDictionary)
{
    Check({{"a", 0, 10}, {"b", 0, 20}});
    std::shared_ptr<ResourceGroupUpdateSummary> s = updater->GetResourceGroupUpdateSummary(0);
    EXPECT_EQ((*s)["a"], 10);
    EXPECT_THROW((*s)["zz"], KeyNotFoundException);
    EXPECT_EQ(s->Keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s->Values(), (std::vector<int64_t>{10, 20}));
    EXPECT_TRUE(s->ContainsKey("b"));
    int64_t value = -1;
    EXPECT_TRUE(s->TryGetValue("b", value));
    EXPECT_EQ(value, 20);
    EXPECT_FALSE(s->TryGetValue("c", value));
    EXPECT_TRUE(s->Contains({"a", 10}));
    EXPECT_FALSE(s->Contains({"a", 11}));
    EXPECT_TRUE(s->IsReadOnly());
    int64_t sum = 0;
    for (const auto& [path, size] : *s)
    {
        sum += size;
    }
    EXPECT_EQ(sum, 30);

    std::vector<std::pair<std::string, int64_t>> array;
    const std::vector<std::function<void()>> mutators = {
        [&] { s->Set("a", 1); },
        [&] { s->Add("c", 1); },
        [&] { s->Remove("a"); },
        [&] {
            s->Add(ResourceGroupUpdateSummary::Pair{"c", 1});
        },
        [&] { s->Clear(); },
        [&] { s->CopyTo(array, 0); },
        [&] {
            s->Remove(ResourceGroupUpdateSummary::Pair{"a", 10});
        },
    };
    for (const auto& mutate : mutators)
    {
        EXPECT_EQ(ErrorOf(mutate), "Collection is read-only.");
    }
    EXPECT_EQ(s->Count(), 2);
}

TEST_F(AssetModuleUpdaterTest, FailureMessagesCarryNoUserInformation)
{
    rig->rootUrls = {"https://deploy:s3cret@cdn.example.com/res"};
    const std::string root = "https://deploy:s3cret@cdn.example.com/res/Android/1.4.2/";
    Check({{"x", 0, 100}}, [](AssetModule& m) { m.SetDownloadRetryCount(0); }, {root});
    rig->downloads.files.clear();
    updater->StartUpdatingResourceGroup(0, Callbacks(), {});
    EXPECT_EQ(rig->downloads.Info(IdOf("x")).UrlStr().rfind(root, 0), 0u);  // the request keeps it
    rig->downloads.ServeAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("from 'https://cdn.example.com/res/Android/1.4.2/x_"), std::string::npos)
        << events[0];
    for (const std::string& e : events)
    {
        EXPECT_EQ(e.find("s3cret"), std::string::npos) << e;
    }
}
