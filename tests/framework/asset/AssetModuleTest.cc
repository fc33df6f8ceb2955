// AssetModule: set-once settings and their checks, derived paths, root URLs, the API gates before
// and after Init, the atomic save of the read-write index and the clean-up of the read-write folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AssetModuleTestSupport.h"
#include "kestrel/framework/asset/AssetModule.Loader.h"
#include "kestrel/framework/core/Exceptions.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using KestrelTest::ErrorParamOf;
using namespace AssetModuleTest;
namespace fs = std::filesystem;

namespace
{

struct SettingCase
{
    const char* name;
    std::function<void(AssetModule&)> read;
    std::function<void(AssetModule&)> setValid;
    // A value the setter refuses, and its message; none when every value is accepted.
    std::function<void(AssetModule&)> setInvalid;
    const char* invalidMessage;
};

FakeDownloadModule g_Downloads;
RefPoolModule g_RefPools;

std::vector<SettingCase> SettingCases()
{
    auto loader = std::make_shared<FakeInstallerLoader>();
    auto prefs = std::make_shared<MemoryPreferenceStore>();
    return {
        {"DownloadModule", [](AssetModule& m) { m.DownloadModule(); },
         [](AssetModule& m) { m.SetDownloadModule(&g_Downloads); },
         [](AssetModule& m) { m.SetDownloadModule(nullptr); }, "Value cannot be null."},
        {"RefPoolModule", [](AssetModule& m) { m.RefPoolModule(); },
         [](AssetModule& m) { m.SetRefPoolModule(&g_RefPools); },
         [](AssetModule& m) { m.SetRefPoolModule(nullptr); }, "Value cannot be null."},
        {"IndexForInstallerLoader", [](AssetModule& m) { m.IndexForInstallerLoader(); },
         [loader](AssetModule& m) { m.SetIndexForInstallerLoader(loader); },
         [](AssetModule& m) { m.SetIndexForInstallerLoader(nullptr); }, "Value cannot be null."},
        {"PreferenceStore", [](AssetModule& m) { m.PreferenceStore(); },
         [prefs](AssetModule& m) { m.SetPreferenceStore(prefs); },
         [](AssetModule& m) { m.SetPreferenceStore(nullptr); }, "Value cannot be null."},
        {"ConcurrentAssetLoaderCount", [](AssetModule& m) { m.ConcurrentAssetLoaderCount(); },
         [](AssetModule& m) { m.SetConcurrentAssetLoaderCount(-3); }, nullptr, nullptr},
        {"ConcurrentResourceLoaderCount", [](AssetModule& m) { m.ConcurrentResourceLoaderCount(); },
         [](AssetModule& m) { m.SetConcurrentResourceLoaderCount(0); }, nullptr, nullptr},
        {"AssetCachePoolCapacity", [](AssetModule& m) { m.AssetCachePoolCapacity(); },
         [](AssetModule& m) { m.SetAssetCachePoolCapacity(1); },
         [](AssetModule& m) { m.SetAssetCachePoolCapacity(0); }, "Must be greater than 0."},
        {"ResourceCachePoolCapacity", [](AssetModule& m) { m.ResourceCachePoolCapacity(); },
         [](AssetModule& m) { m.SetResourceCachePoolCapacity(128); },
         [](AssetModule& m) { m.SetResourceCachePoolCapacity(-1); }, "Must be greater than 0."},
        {"AssetAccessorPoolCapacity", [](AssetModule& m) { m.AssetAccessorPoolCapacity(); },
         [](AssetModule& m) { m.SetAssetAccessorPoolCapacity(1024); },
         [](AssetModule& m) { m.SetAssetAccessorPoolCapacity(0); }, "Must be greater than 0."},
        {"DownloadRetryCount", [](AssetModule& m) { m.DownloadRetryCount(); },
         [](AssetModule& m) { m.SetDownloadRetryCount(0); },
         [](AssetModule& m) { m.SetDownloadRetryCount(-1); }, "Must be non-negative."},
        {"UpdateSizeBeforeSavingReadWriteIndex",
         [](AssetModule& m) { m.UpdateSizeBeforeSavingReadWriteIndex(); },
         [](AssetModule& m) { m.SetUpdateSizeBeforeSavingReadWriteIndex(0); },
         [](AssetModule& m) { m.SetUpdateSizeBeforeSavingReadWriteIndex(-1); }, "Must be non-negative."},
        {"UpdateIsEnabled", [](AssetModule& m) { m.UpdateIsEnabled(); },
         [](AssetModule& m) { m.SetUpdateIsEnabled(false); }, nullptr, nullptr},
        {"UpdateRelativePathFormat", [](AssetModule& m) { m.UpdateRelativePathFormat(); },
         [](AssetModule& m) { m.SetUpdateRelativePathFormat(""); }, nullptr, nullptr},
        {"BundleVersion", [](AssetModule& m) { m.BundleVersion(); },
         [](AssetModule& m) { m.SetBundleVersion("1.4.2"); }, [](AssetModule& m) { m.SetBundleVersion(""); },
         "Shouldn't be null or empty."},
        {"ReadWritePath", [](AssetModule& m) { m.ReadWritePath(); },
         [](AssetModule& m) { m.SetReadWritePath("/rw"); }, [](AssetModule& m) { m.SetReadWritePath(""); },
         "Shouldn't be null or empty."},
        {"InstallerPath", [](AssetModule& m) { m.InstallerPath(); },
         [](AssetModule& m) { m.SetInstallerPath("/app"); }, [](AssetModule& m) { m.SetInstallerPath(""); },
         "Shouldn't be null or empty."},
        {"RunningPlatform", [](AssetModule& m) { m.RunningPlatform(); },
         [](AssetModule& m) { m.SetRunningPlatform("iOS"); },
         [](AssetModule& m) { m.SetRunningPlatform(""); }, "Shouldn't be null or empty."},
    };
}

}  // namespace

TEST(AssetModuleSettingsTest, SetOnceSettingsReadUnsetSetTwiceAndRefuseBadValues)
{
    for (const SettingCase& c : SettingCases())
    {
        SCOPED_TRACE(c.name);
        AssetModule m;
        EXPECT_EQ(ErrorOf([&] { c.read(m); }), "Not set.");
        bool textSetting = c.invalidMessage && std::string(c.invalidMessage) == "Shouldn't be null or empty.";
        if (c.setInvalid)
        {
            // Refused while unset, and nothing is stored.
            EXPECT_EQ(ErrorOf([&] { c.setInvalid(m); }), c.invalidMessage);
            EXPECT_EQ(ErrorParamOf<ArgumentException>([&] { c.setInvalid(m); }), "value");
            EXPECT_EQ(ErrorOf([&] { c.read(m); }), "Not set.");
        }
        c.setValid(m);
        EXPECT_EQ(ErrorOf([&] { c.read(m); }), KestrelTest::kNoError);
        EXPECT_EQ(ErrorOf([&] { c.setValid(m); }), "Already set.");
        if (c.setInvalid)
        {
            // The text settings check the value first; the others check "Already set." first.
            EXPECT_EQ(ErrorOf([&] { c.setInvalid(m); }), textSetting ? c.invalidMessage : "Already set.");
        }
    }
}

TEST(AssetModuleSettingsTest, StoredValuesAndPlainProperties)
{
    AssetModule m;
    m.SetUpdateRelativePathFormat("");
    EXPECT_EQ(m.UpdateRelativePathFormat(), "");
    m.SetDownloadRetryCount(0);
    EXPECT_EQ(m.DownloadRetryCount(), 0);
    m.SetConcurrentAssetLoaderCount(-3);
    EXPECT_EQ(m.ConcurrentAssetLoaderCount(), -3);

    EXPECT_EQ(m.ReleaseResourceInterval(), 0.0f);
    m.SetReleaseResourceInterval(3);
    m.SetReleaseResourceInterval(1.5f);
    EXPECT_EQ(m.ReleaseResourceInterval(), 1.5f);

    EXPECT_EQ(m.MaxUnpackedIndexSize(), 256 * 1024 * 1024);
    EXPECT_EQ(ErrorOf([&] { m.SetMaxUnpackedIndexSize(0); }), "Must be positive.");
    m.SetMaxUnpackedIndexSize(4096);
    EXPECT_EQ(m.MaxUnpackedIndexSize(), 4096);
}

TEST(AssetModuleSettingsTest, DerivedPathsJoinTheFoldersOnFirstRead)
{
    AssetModule m;
    EXPECT_EQ(ErrorOf([&] { m.InstallerIndexPath(); }), "Not set.");
    m.SetInstallerPath("/app/data");
    m.SetReadWritePath("/persistent/res/");
    EXPECT_EQ(m.InstallerIndexPath(), "/app/data/index.dat");
    EXPECT_EQ(m.ReadWriteIndexPath(), "/persistent/res/index.dat");
    EXPECT_EQ(m.CachedRemoteIndexPath(), "/persistent/res/remote_index.dat");
}

TEST(AssetModuleSettingsTest, RootUrlsMustBeAbsoluteHttpOrHttps)
{
    struct Case
    {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"https://cdn.example.com/res", true},
        {"HTTP://cdn.example.com:8080", true},
        {"https://user:secret@cdn.example.com/res", true},
        {"http://[::1]:8080/res", true},
        {"", false},
        {"cdn.example.com/res", false},
        {"/res", false},
        {"ftp://cdn.example.com/res", false},
        {"file:///etc/passwd", false},
        {"https:///res", false},
        {"https://cdn.example.com:80x/res", false},
        {"https://cdn.example.com/a b", false},
        {"https://cdn.example.com/%zz", false},
        {"1http://cdn.example.com", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        AssetModule m;
        if (c.accepted)
        {
            m.AddUpdateServerRootUrl(c.text);
            EXPECT_EQ(m.UpdateServerRootUrls().size(), 1u);
        }
        else
        {
            EXPECT_THROW(m.AddUpdateServerRootUrl(c.text), FormatException);
            EXPECT_TRUE(m.UpdateServerRootUrls().empty());
        }
    }
    AssetModule m;
    m.AddUpdateServerRootUrl("https://a.example.com/x");
    m.AddUpdateServerRootUrl("https://a.example.com/x");
    EXPECT_EQ(m.UpdateServerRootUrls().size(), 2u);  // no duplicate check
}

TEST(AssetModuleLifecycleTest, BeforeInitTheGatesAnswerWithoutWorkers)
{
    AssetModule m;
    EXPECT_EQ(m.ResourceUpdater(), nullptr);
    EXPECT_FALSE(m.IsLoadingAnyAsset());
    m.RequestUnloadUnusedResources();
    EXPECT_EQ(ErrorOf([&] { m.Prepare({}, {}); }), "Not initialized.");
    EXPECT_EQ(ErrorOf([&] { m.CheckUpdate(nullptr, {}, {}); }), "Preparation not successfully done.");
    EXPECT_EQ(ErrorOf([&] { m.GetAssetResourceGroupId("a"); }), "Update checking not successfully done.");
    AssetIndexRemoteFileInfo info(1, 2, 3);
    EXPECT_EQ(ErrorOf([&] { m.CheckNeedUpdate(info); }), "Not initialized.");
    EXPECT_FALSE(m.CheckNeedDownloadRemoteIndex(info));
    EXPECT_EQ(ErrorOf([&] { m.Update(TimeStruct(0, 0, 0, 0)); }), "Not initialized.");
}

TEST(AssetModuleLifecycleTest, InitNeedsTheLoaderSettingsAndLeavesTheModuleAsItWasWithoutThem)
{
    Rig rig;
    AssetModule m;
    m.SetRefPoolModule(rig.refPools.get());
    m.SetConcurrentAssetLoaderCount(16);
    m.SetConcurrentResourceLoaderCount(4);
    m.SetAssetCachePoolCapacity(1024);
    m.SetResourceCachePoolCapacity(128);
    EXPECT_EQ(ErrorOf([&] { m.Init(); }), "Not set.");  // the accessor pool capacity is missing
    EXPECT_EQ(m.ResourceUpdater(), nullptr);
    EXPECT_EQ(ErrorOf([&] { m.Update(TimeStruct(0, 0, 0, 0)); }), "Not initialized.");

    m.SetAssetAccessorPoolCapacity(1024);
    bool hookSeen = false;
    m.OnPostprocessAsset = [&](const std::string&, const std::any&) { hookSeen = true; };
    m.Init();
    EXPECT_NE(m.ResourceUpdater(), nullptr);
    EXPECT_FALSE(m.ResourceUpdater()->IsReady());
    m.Update(TimeStruct(0.016f, 0.016f, 1, 1));
    EXPECT_EQ(ErrorOf([&] { m.Init(); }), "Trying to initialize twice.");
    EXPECT_FALSE(hookSeen);
}

TEST(AssetModuleLifecycleTest, ApiGatesFollowPreparationAndUpdateCheck)
{
    Rig rig;
    AssetIndexForInstaller installer;
    AddResource(installer, {"base", 0, 10});
    rig.WriteInstallerIndex(installer);
    AssetModule& m = rig.NewModule([](AssetModule& mod) { mod.SetUpdateIsEnabled(false); });

    EXPECT_EQ(ErrorOf([&] { m.CheckUpdate(nullptr, {}, {}); }), "Preparation not successfully done.");
    EXPECT_EQ(ErrorOf([&] { m.ResourceUpdater()->GetAvailableResourceGroupIds(); }), "Not ready.");
    EXPECT_EQ(rig.Prepare(), "");
    EXPECT_EQ(ErrorOf([&] { m.Prepare({}, {}); }), "Preparation already kicked off.");
    EXPECT_EQ(ErrorOf([&] { m.GetAssetResourceGroupId("a"); }), "Update checking not successfully done.");
    EXPECT_FALSE(m.IsLoadingAnyAsset());

    EXPECT_EQ(rig.CheckUpdate(std::nullopt), "");
    EXPECT_TRUE(m.ResourceUpdater()->IsReady());
    EXPECT_FALSE(m.IsLoadingAnyAsset());
    m.RequestUnloadUnusedResources();
    EXPECT_TRUE(m.GetLoader()->ForceUnloadUnusedResources());
    m.Update(TimeStruct(0.016f, 0.016f, 1, 1));
    EXPECT_FALSE(m.GetLoader()->ForceUnloadUnusedResources());
    // An asset the read-write index does not know has no group.
    EXPECT_EQ(m.GetAssetResourceGroupId("a"), -1);
}

TEST(AssetModuleHelpersTest, ReadWritePathStaysInsideThePersistentDataFolder)
{
    struct Case
    {
        const char* relative;
        const char* expected;  // null: refused
    };
    const Case cases[] = {
        {"", "/data/app"},
        {".", "/data/app"},
        {"Resources", "/data/app/Resources"},
        {"Resources/", "/data/app/Resources"},
        {"a/../b", "/data/app/b"},
        {"./Res/Bundles", "/data/app/Res/Bundles"},
        {"..", nullptr},
        {"../other", nullptr},
        {"a/../../other", nullptr},
        {"/etc", nullptr},
        {"a\\..\\..", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.relative);
        if (c.expected)
        {
            EXPECT_EQ(AssetModule::JoinReadWritePath("/data/app", c.relative), c.expected);
        }
        else
        {
            EXPECT_EQ(ErrorParamOf<ArgumentException>(
                          [&] { AssetModule::JoinReadWritePath("/data/app", c.relative); }),
                      "relativePath");
        }
    }
}

TEST(AssetModuleHelpersTest, ErrorDescriptionNamesTypesAndInnerErrors)
{
    std::exception_ptr inner = std::make_exception_ptr(FormatException("bad data"));
    std::exception_ptr outer = std::make_exception_ptr(Exception("", inner));
    EXPECT_EQ(AssetModule::ErrorDescription(inner), "VEX.Kestrel.Core.FormatException: bad data");
    EXPECT_EQ(AssetModule::ErrorDescription(outer),
              "VEX.Kestrel.Core.Exception:  ---> VEX.Kestrel.Core.FormatException: bad data");
}

TEST(AssetModuleFilesTest, SaveReplacesTheIndexThroughATempFile)
{
    Rig rig;
    AssetModule& m = rig.NewModule();
    WriteFile(rig.InReadWrite("index.dat"), Bytes(5000, 0xAB));
    std::vector<std::string> synced;
    m.SetSyncToDisk([&](const std::string& path) { synced.push_back(path); });
    m.SaveReadWriteIndex();
    EXPECT_EQ(ReadFile(rig.InReadWrite("index.dat")), IndexBytes(AssetIndexForReadWrite()));
    const fs::path folder = fs::path(rig.InReadWrite("index.dat")).parent_path();
    ASSERT_EQ(synced.size(), 2u);  // the temp file, then the folder its rename went into
    EXPECT_EQ(fs::path(synced[0]).parent_path(), folder);
    EXPECT_EQ(AtomicFileWriter::TargetNameOfTemp(fs::path(synced[0]).filename().string()), "index.dat");
    EXPECT_FALSE(FileExists(synced[0]));
    EXPECT_EQ(fs::path(synced[1]), folder);
}

// A save whose bytes the file already holds (a launch with nothing new) writes and syncs nothing;
// any other file, even one of the same length, is replaced.
TEST(AssetModuleFilesTest, ASaveOfTheBytesTheFileHoldsWritesNothing)
{
    const Bytes current = IndexBytes(AssetIndexForReadWrite());
    Bytes flipped = current;
    flipped[0] ^= 0x01;  // the header's length byte
    Bytes longer = current;
    longer.push_back(0);
    struct Case
    {
        const char* name;
        std::optional<Bytes> onDisk;
        size_t syncs;
    };
    const Case cases[] = {
        {"the same bytes", current, 0}, {"one byte differs", flipped, 2},
        {"one byte longer", longer, 2}, {"one byte shorter", Bytes(current.begin(), current.end() - 1), 2},
        {"no file", std::nullopt, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        AssetModule& m = rig.NewModule();
        const std::string path = rig.InReadWrite("index.dat");
        fs::create_directories(fs::path(path).parent_path());
        if (c.onDisk)
        {
            WriteFile(path, *c.onDisk);
        }
        std::vector<std::string> synced;
        m.SetSyncToDisk([&](const std::string& p) { synced.push_back(p); });
        m.SaveReadWriteIndex();
        EXPECT_EQ(synced.size(), c.syncs);
        EXPECT_EQ(ReadFile(path), current);
    }
}

TEST(AssetModuleFilesTest, AFailedSaveLeavesTheOldIndexAndReportsThroughFailFunc)
{
    Rig rig;
    AssetModule& m = rig.NewModule();
    AssetIndexForReadWrite listed;
    auto info = std::make_shared<ResourceInfo>();
    info->Path = "base";
    listed.ResourceInfos()["base"] = info;
    Bytes old = IndexBytes(listed);  // the module's index is empty: the save has something to write
    WriteFile(rig.InReadWrite("index.dat"), old);
    m.SetSyncToDisk([](const std::string&) { throw IOException("disk gone"); });

    std::string reported;
    bool ok = m.TrySaveReadWriteIndexOrFail(
        [&](std::exception_ptr error, const std::string& format)
        { reported = Utility::Text::Format(format, AssetModule::ErrorDescription(error)); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(
        reported.rfind(
            "Cannot write to read-write index file. Inner exception is 'VEX.Kestrel.Core.IOException: ", 0),
        0u)
        << reported;
    EXPECT_EQ(ReadFile(rig.InReadWrite("index.dat")), old);
    for (const auto& entry : fs::directory_iterator(fs::path(rig.InReadWrite("index.dat")).parent_path()))
    {
        EXPECT_FALSE(AtomicFileWriter::TargetNameOfTemp(entry.path().filename().string())) << entry.path();
    }
}

TEST(AssetModuleFilesTest, CleanUpDeletesOnlyWhatTheAssetSystemOwns)
{
    Rig rig;
    AssetModule& m = rig.NewModule();
    const std::vector<std::string> owned = {
        "index.dat",
        "remote_index.dat",
        "remote_index.dat.tmp",
        "local_index.dat_123",
        "remote_index.dat_4294967295",
        "index.dat.writing-12-0",
        "local_index.dat_9.writing-7-41",
        "ui/main/atlas.dat",
        "ui/main/atlas.dat.tmp",
        "ui/icons.dat.writing-3-2",
    };
    const std::vector<std::string> foreign = {
        "notificationsEx.bin",         "pictures/1.bytes",       "ui/readme.txt", "local_index.dat_abc",
        "local_index.dat_99999999999", "deep/local_index.dat_5", "prefs.dat.bak", "notes.txt.writing-1-2",
    };
    for (const std::string& f : owned)
    {
        WriteFile(rig.InReadWrite(f), Bytes{1, 2, 3});
    }
    for (const std::string& f : foreign)
    {
        WriteFile(rig.InReadWrite(f), Bytes{4, 5});
    }
    fs::create_directories(rig.InReadWrite("empty-before"));

    m.CleanUpReadWritePath();
    for (const std::string& f : owned)
    {
        EXPECT_FALSE(FileExists(rig.InReadWrite(f))) << f;
    }
    for (const std::string& f : foreign)
    {
        EXPECT_TRUE(FileExists(rig.InReadWrite(f))) << f;
    }
    EXPECT_FALSE(FileExists(rig.InReadWrite("ui/main")));  // left empty by the clean-up
    EXPECT_TRUE(FileExists(rig.InReadWrite("ui")));
    EXPECT_TRUE(FileExists(rig.InReadWrite("empty-before")));  // not ours to remove
    EXPECT_TRUE(fs::is_directory(rig.ReadWritePath()));

    fs::remove_all(rig.ReadWritePath());
    EXPECT_TRUE(m.TryCleanUpReadWritePathOrFail([](std::exception_ptr, const std::string&) { FAIL(); }));
}

TEST(AssetModuleFilesTest, CleanUpFailureReachesFailFunc)
{
    if (geteuid() == 0)
    {
        GTEST_SKIP() << "a folder's permissions do not stop root from deleting its files";
    }
    Rig rig;
    AssetModule& m = rig.NewModule();
    WriteFile(rig.InReadWrite("locked/a.dat"), Bytes{1});
    fs::permissions(rig.InReadWrite("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    std::string reported;
    bool ok = m.TryCleanUpReadWritePathOrFail(
        [&](std::exception_ptr error, const std::string& format)
        { reported = Utility::Text::Format(format, AssetModule::ErrorDescription(error)); });
    fs::permissions(rig.InReadWrite("locked"), fs::perms::owner_all);
    EXPECT_FALSE(ok);
    EXPECT_EQ(reported.rfind(
                  "Cannot clean up read-write path. Inner exception is 'VEX.Kestrel.Core.IOException: ", 0),
              0u);
}
