// AssetModule preparation: the unpacked installer copy and its preference across launches, the
// read-write index read or wiped, and every failure reaching the failure callback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AssetModuleTestSupport.h"
#include "kestrel/framework/asset/AssetModule.Preparer.h"
#include "kestrel/framework/core/Exceptions.h"

using namespace AssetModuleTest;
namespace fs = std::filesystem;

namespace
{

AssetIndexForInstaller InstallerWith(std::initializer_list<TestResource> resources)
{
    AssetIndexForInstaller index;
    index.SetPlatform("Android");
    for (const TestResource& resource : resources)
    {
        AddResource(index, resource);
    }
    return index;
}

std::string CopyPathFor(const Rig& rig, const AssetIndexForInstaller& index)
{
    return rig.InReadWrite("local_index.dat_" +
                           std::to_string(Crc(VEX::Kestrel::Core::Asset::Gzip::Compress(IndexBytes(index)))));
}

// Files of the read-write folder, relative, sorted.
std::vector<std::string> ReadWriteFiles(const Rig& rig)
{
    std::vector<std::string> files;
    if (!fs::exists(rig.ReadWritePath()))
    {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(rig.ReadWritePath()))
    {
        if (entry.is_regular_file())
        {
            files.push_back(fs::relative(entry.path(), rig.ReadWritePath()).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(AssetModulePreparerTest, AnUnchangedInstallerIndexReusesItsCopy)
{
    Rig rig;
    AssetIndexForInstaller first = InstallerWith({{"base", 0, 10}, {"ui/main", 0, 20}});
    rig.WriteInstallerIndex(first);
    rig.NewModule();
    std::any seen;
    AssetModulePrepareCallbackSet callbacks;
    callbacks.OnSuccess = [&](const std::any& context) { seen = context; };
    rig.module->Prepare(callbacks, std::string("launch-1"));
    EXPECT_EQ(std::any_cast<std::string>(seen), "launch-1");
    EXPECT_EQ(rig.module->GetPreparer()->Status, PreparerStatus::Success);
    std::string copy = CopyPathFor(rig, first);
    EXPECT_EQ(rig.prefs->GetString("__local_index"), copy);
    EXPECT_EQ(rig.module->InstallerIndex().ResourceInfos().size(), 2u);
    EXPECT_TRUE(rig.module->ReadWriteIndex().ResourceInfos().empty());  // no read-write index yet

    // The next launch finds the copy and reads it as it is: a marker index in its place shows it.
    AssetIndexForInstaller marker = InstallerWith({{"marker", 0, 1}});
    WriteFile(copy, IndexBytes(marker));
    rig.NewModule();
    EXPECT_EQ(rig.Prepare(), "");
    EXPECT_EQ(rig.module->InstallerIndex().ResourceInfos().count("marker"), 1u);
    EXPECT_EQ(rig.prefs->GetString("__local_index"), copy);
    EXPECT_EQ(ReadWriteFiles(rig), std::vector<std::string>{fs::path(copy).filename().string()});
}

TEST(AssetModulePreparerTest, ANewInstallerIndexReplacesTheRememberedCopy)
{
    Rig rig;
    AssetIndexForInstaller a = InstallerWith({{"a", 0, 1}});
    AssetIndexForInstaller b = InstallerWith({{"b", 0, 2}});
    AssetIndexForInstaller c = InstallerWith({{"c", 0, 3}});
    rig.WriteInstallerIndex(a);
    rig.NewModule();
    ASSERT_EQ(rig.Prepare(), "");

    rig.WriteInstallerIndex(b);
    rig.NewModule();
    ASSERT_EQ(rig.Prepare(), "");
    EXPECT_FALSE(FileExists(CopyPathFor(rig, a)));
    EXPECT_TRUE(FileExists(CopyPathFor(rig, b)));
    EXPECT_EQ(rig.prefs->GetString("__local_index"), CopyPathFor(rig, b));

    // A remembered copy that has vanished is simply not deleted.
    fs::remove(CopyPathFor(rig, b));
    rig.WriteInstallerIndex(c);
    rig.NewModule();
    ASSERT_EQ(rig.Prepare(), "");
    EXPECT_EQ(rig.prefs->GetString("__local_index"), CopyPathFor(rig, c));
    EXPECT_EQ(rig.module->InstallerIndex().ResourceInfos().count("c"), 1u);
}

TEST(AssetModulePreparerTest, OnlyIndexCopiesInTheReadWriteFolderAreDeletedForAPreference)
{
    Rig rig;
    const std::string victims[] = {
        rig.dir / "elsewhere/local_index.dat_1",   // our pattern, other folder
        rig.InReadWrite("notes.txt"),              // our folder, other name
        rig.InReadWrite("sub/local_index.dat_2"),  // below the folder
        rig.InReadWrite("remote_index.dat_3"),     // the other kind of copy
    };
    int n = 0;
    for (const std::string& victim : victims)
    {
        SCOPED_TRACE(victim);
        WriteFile(victim, Bytes{1, 2});
        rig.prefs->SetString("__local_index", victim);
        rig.WriteInstallerIndex(InstallerWith({{"r" + std::to_string(n++), 0, 1}}));
        rig.NewModule();
        ASSERT_EQ(rig.Prepare(), "");
        EXPECT_TRUE(FileExists(victim));
    }
}

TEST(AssetModulePreparerTest, AReadableReadWriteIndexIsRead)
{
    Rig rig;
    rig.WriteInstallerIndex(InstallerWith({{"a", 0, 1}}));
    AssetIndexForReadWrite saved;
    AddResource(saved, {"downloaded", 1, 5});
    WriteFile(rig.InReadWrite("index.dat"), IndexBytes(saved));
    rig.NewModule();
    ASSERT_EQ(rig.Prepare(), "");
    EXPECT_EQ(rig.module->ReadWriteIndex().ResourceInfos().count("downloaded"), 1u);
    EXPECT_EQ(rig.module->ReadWriteIndex().ResourceGroupInfos().size(), 1u);
}

TEST(AssetModulePreparerTest, ADamagedReadWriteIndexIsWipedWithTheAssetFilesAndPreparationSucceeds)
{
    Rig rig;
    rig.WriteInstallerIndex(InstallerWith({{"a", 0, 1}}));
    WriteFile(rig.InReadWrite("index.dat"), Bytes{'P', 'R', 'I', 0xFF, 0xFF});
    WriteFile(rig.InReadWrite("ui/main.dat"), Bytes(100, 1));
    WriteFile(rig.InReadWrite("ui/main.dat.tmp"), Bytes(10, 1));
    WriteFile(rig.InReadWrite("remote_index.dat"), Bytes(10, 1));
    WriteFile(rig.InReadWrite("notificationsEx.bin"), Bytes(10, 1));
    WriteFile(rig.InReadWrite("pictures/7.bytes"), Bytes(10, 1));
    auto log = LogCapture::Install();
    rig.NewModule();
    EXPECT_EQ(rig.Prepare(), "");

    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].first, LogLevel::Warning);
    EXPECT_EQ(log->lines[0].second.rfind("Cannot parse the index file with exception '", 0), 0u)
        << log->lines[0].second;
    EXPECT_NE(log->lines[0].second.find("'. Will try to clean up read-write path."), std::string::npos);
    EXPECT_TRUE(rig.module->ReadWriteIndex().ResourceInfos().empty());
    EXPECT_TRUE(rig.module->ReadWriteIndex().ResourceGroupInfos().empty());
    EXPECT_EQ(rig.module->InstallerIndex().ResourceInfos().size(), 1u);  // read before the wipe
    // The fresh installer copy goes too; the app's other files stay.
    EXPECT_EQ(ReadWriteFiles(rig), (std::vector<std::string>{"notificationsEx.bin", "pictures/7.bytes"}));
}

TEST(AssetModulePreparerTest, AMissingInstallerIndexFailsAndMayBeRetried)
{
    Rig rig;
    rig.NewModule();
    EXPECT_EQ(rig.Prepare(), "Cannot load the index file in the installer path.");
    EXPECT_EQ(rig.module->GetPreparer()->Status, PreparerStatus::None);
    try
    {
        rig.module->Prepare({}, {});
        FAIL() << "no error";
    }
    catch (const InvalidOperationException& e)
    {
        EXPECT_STREQ(e.what(), "Cannot load the index file in the installer path.");
    }
    rig.WriteInstallerIndex(InstallerWith({{"a", 0, 1}}));
    EXPECT_EQ(rig.Prepare(), "");
    EXPECT_EQ(rig.installerLoader->loads, 3);
}

TEST(AssetModulePreparerTest, UnpackAndParseFailuresReachTheFailureCallbackAndLeaveNoCopy)
{
    struct Case
    {
        const char* name;
        Bytes file;
        int64_t cap;
    };
    AssetIndexForInstaller good = InstallerWith({{"a", 0, 1}, {"b", 0, 2}});
    Bytes packed = VEX::Kestrel::Core::Asset::Gzip::Compress(IndexBytes(good));
    Bytes damaged = packed;
    damaged[damaged.size() / 2] ^= 0x55;
    const Case cases[] = {
        {"damaged gzip", damaged, AssetModule::DefaultMaxUnpackedIndexSize},
        {"cut gzip", Bytes(packed.begin(), packed.begin() + 20), AssetModule::DefaultMaxUnpackedIndexSize},
        {"not an installer index",
         VEX::Kestrel::Core::Asset::Gzip::Compress(IndexBytes(AssetIndexForRemote())),
         AssetModule::DefaultMaxUnpackedIndexSize},
        {"larger than the cap", packed, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        WriteFile(rig.InstallerPath() + "/index.dat", c.file);
        rig.NewModule([&](AssetModule& m) { m.SetMaxUnpackedIndexSize(c.cap); });
        std::string message = rig.Prepare();
        EXPECT_EQ(message.rfind("Cannot parse the index file in the installer path. Inner exception is '", 0),
                  0u)
            << message;
        EXPECT_EQ(rig.module->GetPreparer()->Status, PreparerStatus::None);
        EXPECT_EQ(ReadWriteFiles(rig), std::vector<std::string>{});  // no copy, no temp
    }

    // Without a failure callback the failure is raised, its cause inside.
    Rig rig;
    WriteFile(rig.InstallerPath() + "/index.dat", damaged);
    rig.NewModule();
    try
    {
        rig.module->Prepare({}, {});
        FAIL() << "no error";
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ(e.what(), "");
        EXPECT_THROW(std::rethrow_exception(e.InnerException()), FormatException);
    }
    rig.WriteInstallerIndex(good);
    EXPECT_EQ(rig.Prepare(), "");
}

TEST(AssetModulePreparerTest, MissingSettingsFailBeforeTheStatusChanges)
{
    Rig rig;
    AssetModule m;
    m.SetRefPoolModule(rig.refPools.get());
    m.SetConcurrentAssetLoaderCount(16);
    m.SetConcurrentResourceLoaderCount(4);
    m.SetAssetCachePoolCapacity(1024);
    m.SetResourceCachePoolCapacity(128);
    m.SetAssetAccessorPoolCapacity(1024);
    m.Init();
    EXPECT_THROW(m.Prepare({}, {}), InvalidOperationException);
    EXPECT_EQ(m.GetPreparer()->Status, PreparerStatus::None);
    m.SetIndexForInstallerLoader(rig.installerLoader);
    m.SetInstallerPath(rig.InstallerPath());
    m.SetReadWritePath(rig.ReadWritePath());
    EXPECT_THROW(m.Prepare({}, {}), InvalidOperationException);  // no preference store
    EXPECT_EQ(m.GetPreparer()->Status, PreparerStatus::None);
    EXPECT_EQ(rig.installerLoader->loads, 0);
}

TEST(AssetModulePreparerTest, ALoadThatEndsLaterReportsThenOrIsDroppedWithTheModule)
{
    Rig rig;
    rig.WriteInstallerIndex(InstallerWith({{"a", 0, 1}}));
    rig.installerLoader->deferred = true;
    rig.NewModule();
    EXPECT_EQ(rig.Prepare(), "pending");
    EXPECT_EQ(rig.module->GetPreparer()->Status, PreparerStatus::Running);
    EXPECT_THROW(rig.module->Prepare({}, {}), InvalidOperationException);
    rig.installerLoader->Release();
    EXPECT_EQ(rig.module->GetPreparer()->Status, PreparerStatus::Success);

    rig.NewModule();
    rig.Prepare();
    rig.module.reset();
    rig.installerLoader->Release();  // nothing left to report to
}
