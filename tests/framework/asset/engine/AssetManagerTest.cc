// AssetManager: scene settings and their defaults, the platform, root URLs, the forwarding, the
// installer-index loader, and a text asset loaded from a bundle file through the whole stack.
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdexcept>

#include "AssetEngineTestSupport.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetModule.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/asset/engine/AssetEngineTypes.h"
#include "kestrel/framework/asset/engine/AssetIndexForInstallerLoader.h"
#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/asset/engine/AssetPreferenceStore.h"
#include "kestrel/framework/core/CoreLog.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "kestrel/framework/core/Stream.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/framework/core/engine/LoggerImpl.h"
#include "support/ErrorOf.h"

namespace AssetEngineTest
{
namespace
{

namespace KC = VEX::Kestrel::Core;
namespace KE = VEX::Kestrel::Engine;
using KE::Asset::AssetManager;
using KestrelTest::ErrorOf;
using Bytes = std::vector<uint8_t>;

// Adds the asset component types to the player fixture, with helpers that build a manager the way
// a scene would and look through it at the module it configured.
class AssetManagerTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up resets the global engine state, so the types are registered after it, on
        // the state the test will use.
        PlayerFixture::SetUp();
        ::Engine::SceneTypeRegistrar scene;
        VEX::Kestrel::Engine::RegisterAssetEngineTypes(scene);
    }

    // A manager on a new game object; configure runs before the creation hook.
    AssetManager* NewManager(const std::function<void(AssetManager&)>& configure = {})
    {
        ::Engine::GameObject* go = ::Engine::GameObject::Create("AssetManager");
        // The object is made inactive so that adding the component does not yet run its creation
        // hook. Values set by configure are then in place when SetActive(true) below runs the hook
        // and the module is built from them. On an active object the hook would run first and see
        // the defaults.
        go->SetActive(false);
        auto* manager = go->AddComponent<AssetManager>();
        if (configure)
        {
            configure(*manager);
        }
        go->SetActive(true);
        return manager;
    }

    // Needs a manager whose creation hook produced a module. The cast gives null when Module() is
    // null, so the refused-platform test checks Module() itself instead of calling this.
    KC::Asset::AssetModule& ModuleOf(AssetManager& manager)
    {
        return *dynamic_cast<KC::Asset::AssetModule*>(manager.Module());
    }

    // Returns the module's root URLs as text in list order, so a test can compare the content and
    // the order at once.
    std::vector<std::string> Roots(AssetManager& manager)
    {
        std::vector<std::string> texts;
        for (const auto& url : ModuleOf(manager).UpdateServerRootUrls())
        {
            texts.push_back(url.ToString());
        }
        return texts;
    }
};

// No field is set, so every value here is what the creation hook passes on by default. The two
// paths equal the engine's own folders with nothing appended. The factories, the destroyer and the
// index loader are checked for presence alone.
TEST_F(AssetManagerTest, WithoutSceneValuesTheModuleGetsTheDefaults)
{
    AssetManager* manager = NewManager();
    KC::Asset::AssetModule& m = ModuleOf(*manager);
    EXPECT_EQ(m.ConcurrentAssetLoaderCount(), 16);
    EXPECT_EQ(m.ConcurrentResourceLoaderCount(), 4);
    EXPECT_EQ(m.AssetCachePoolCapacity(), 1024);
    EXPECT_EQ(m.ResourceCachePoolCapacity(), 128);
    EXPECT_EQ(m.AssetAccessorPoolCapacity(), 1024);
    EXPECT_EQ(m.DownloadRetryCount(), 2);
    EXPECT_EQ(m.ReleaseResourceInterval(), 3.0f);
    EXPECT_EQ(m.UpdateSizeBeforeSavingReadWriteIndex(), 1048576);
    EXPECT_TRUE(m.UpdateIsEnabled());
    EXPECT_EQ(m.UpdateRelativePathFormat(), "{0}/");
    EXPECT_EQ(m.ReadWritePath(), ::Engine::Application::persistentDataPath());
    EXPECT_EQ(m.InstallerPath(), ::Engine::Application::streamingAssetsPath());
    EXPECT_EQ(m.RunningPlatform(), "Android");
    EXPECT_NE(m.AssetLoadingTaskImplFactory(), nullptr);
    EXPECT_NE(m.ResourceLoadingTaskImplFactory(), nullptr);
    EXPECT_NE(m.ResourceDestroyer(), nullptr);
    EXPECT_NE(m.IndexForInstallerLoader(), nullptr);
    EXPECT_FALSE(manager->EditorMode());
    EXPECT_FALSE(manager->IsLoadingAnyAsset());
}

// The fields are set by name, as scene data would do, so each string has to match its registered
// field letter for letter, m_AssetCachePoolCapcity included. Fields left out here keep their
// defaults.
TEST_F(AssetManagerTest, SceneValuesReachTheModule)
{
    AssetManager* manager = NewManager(
        [](AssetManager& mgr)
        {
            using ::Engine::TypeRegistry;
            // The flag alone does not switch editor mode on: the last check of this test still
            // expects EditorMode() to be false, because the test does not run as the editor.
            TypeRegistry::SetField(mgr, "m_EditorMode", true);
            TypeRegistry::SetField(mgr, "m_UpdateIsEnabled", false);
            TypeRegistry::SetField(mgr, "m_ConcurrentAssetLoaderCount", 3);
            TypeRegistry::SetField(mgr, "m_AssetCachePoolCapcity", 7);
            TypeRegistry::SetField(mgr, "m_ReadWriteRelativePath", std::string("Resources"));
            TypeRegistry::SetField(mgr, "m_InstallerRelativePath", std::string("Bundles/Android"));
            TypeRegistry::SetField(mgr, "m_ReleaseResourceInterval", 0.5f);
            TypeRegistry::SetField(mgr, "m_UpdateRelativePathFormat", std::string("res/{0}/"));
        });
    KC::Asset::AssetModule& m = ModuleOf(*manager);
    EXPECT_FALSE(m.UpdateIsEnabled());
    EXPECT_EQ(m.ConcurrentAssetLoaderCount(), 3);
    EXPECT_EQ(m.AssetCachePoolCapacity(), 7);
    // A relative path is joined to the matching engine folder: "Resources" lands under the
    // persistent data folder and "Bundles/Android" under the streaming assets folder. Left unset,
    // as in the defaults test, the engine folder is used as it is.
    EXPECT_EQ(m.ReadWritePath(), dir / "data/Resources");
    EXPECT_EQ(m.InstallerPath(), dir / "package/Bundles/Android");
    EXPECT_EQ(m.ReleaseResourceInterval(), 0.5f);
    EXPECT_EQ(m.UpdateRelativePathFormat(), "res/{0}/");
    EXPECT_FALSE(manager->EditorMode());
}

TEST_F(AssetManagerTest, TheRunningPlatformComesFromTheEngineAndTheEditorIsRefused)
{
    ::Engine::Application::SetPlatformName("LinuxPlayer");
    // The engine's platform name is mapped to the name the asset module works with: "LinuxPlayer"
    // becomes "Standalone" and "IPhonePlayer" becomes "iOS". Each case needs a new manager, since
    // the name is read when the manager is created.
    EXPECT_EQ(ModuleOf(*NewManager()).RunningPlatform(), "Standalone");
    ::Engine::Application::SetPlatformName("IPhonePlayer");
    EXPECT_EQ(ModuleOf(*NewManager()).RunningPlatform(), "iOS");

    // Discards exceptions logged so far, so that the count of one below can come only from the
    // manager created next.
    Take(::Engine::LogType::Exception);
    ::Engine::Application::SetPlatformName("LinuxEditor");
    ::Engine::Application::SetIsEditor(true);
    AssetManager* refused = NewManager();
    // The error raised in the creation hook does not reach the test. It ends up in the engine log,
    // and the manager lives on without a module.
    EXPECT_EQ(refused->Module(), nullptr);
    auto exceptions = Take(::Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("Unsupported runtime platform 'LinuxEditor'."), std::string::npos);
    // Without a module the bundle release request is only logged.
    refused->RequestUnloadUnusedAssetBundles();
    EXPECT_EQ(Take(::Engine::LogType::Error),
              std::vector<std::string>{"RequestUnloadUnusedAssetBundles Module is null ... isEditor: True"});
    // The query also has to answer without a module, and the answer is then false.
    EXPECT_FALSE(refused->IsLoadingAnyAsset());
}

// The two calls add to the same list in turn, so two scene roots give four entries: first the
// plain roots, then the roots with the debug path appended.
TEST_F(AssetManagerTest, UpdateUrlAndUpdateDebugUrlAppendTheSceneRoots)
{
    AssetManager* manager = NewManager(
        [](AssetManager& mgr) {
            mgr.m_UpdateServerRootUrls = {"https://a.example.com/r", "https://b.example.com"};
        });
    manager->UpdateUrl();
    manager->UpdateDebugUrl("x");
    EXPECT_EQ(Roots(*manager),
              (std::vector<std::string>{"https://a.example.com/r", "https://b.example.com/",
                                        "https://a.example.com/r/x", "https://b.example.com/x"}));
}

TEST_F(AssetManagerTest, TheLoadApiWaitsForTheUpdateCheck)
{
    AssetManager* manager = NewManager();
    KC::RefPoolModule pools;
    pools.Init();
    // The manager is given its pools before Init, and the pools are themselves initialised before
    // they are handed over.
    manager->SetRefPoolModule(&pools);
    manager->Init();
    // Loading is refused by throwing, not through the failure callback, so an empty callback set
    // is enough here. The refused call leaves no trace: nothing counts as loading and the asset
    // cache stays empty.
    EXPECT_EQ(ErrorOf([&] { manager->LoadAsset("a", {}, {}); }), "Update checking not successfully done.");
    EXPECT_FALSE(manager->IsLoadingAnyAsset());
    EXPECT_TRUE(manager->GetAssetCacheQueries().empty());
    manager->RequestUnloadUnusedAssetBundles();
    EXPECT_TRUE(Take(::Engine::LogType::Error).empty());
    // An initialised manager also has to get through ordinary frames while preparation and the
    // update check are still outstanding.
    Frames(2);
    EXPECT_TRUE(Take(::Engine::LogType::Exception).empty());
}

// A missing key reads as an empty string. Loading the preferences again between the write and the
// read shows that SetString has already saved the value, and the last check shows that the key is
// used without a prefix.
TEST_F(AssetManagerTest, ThePreferenceStoreKeepsItsValuesInThePlayerPreferencesOnDisk)
{
    KE::Asset::AssetPreferenceStore store;
    EXPECT_EQ(store.GetString("__local_index"), "");
    store.SetString("__local_index", "/data/local_index.dat_1");
    ::Engine::PlayerPrefs::Load();
    EXPECT_EQ(store.GetString("__local_index"), "/data/local_index.dat_1");
    EXPECT_EQ(::Engine::PlayerPrefs::GetString("__local_index"), "/data/local_index.dat_1");
}

// Any framework component will do; an asset manager that is not initialised would log each frame.
class Host : public KE::ComponentEx
{
};

// Covers the index loader alone. It installs the engine-backed logger, so that what the framework
// logs reaches the engine log, where Take can find it.
class InstallerLoaderTest : public AssetManagerTest
{
protected:
    Host* NewHost() { return ::Engine::GameObject::Create("Host")->AddComponent<Host>(); }

    void SetUp() override
    {
        AssetManagerTest::SetUp();
        // Log is the alias declared at the end of the class; member function bodies may use it
        // before that point, because they are compiled as if the class were complete.
        Log::SetLogger(std::make_shared<KE::LoggerImpl>());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the logger is removed first, while the engine state behind it
        // still exists.
        Log::SetLogger(nullptr);
        AssetManagerTest::TearDown();
    }
    using Log = KE::Log;
};

TEST_F(InstallerLoaderTest, TheFileArrivesInALaterFrameAsAStreamOverAllItsBytes)
{
    Host* manager = NewHost();
    const Bytes content = KestrelTest::PatternBytes(5000, 3);
    dir.Write("package/index.dat", content);
    KE::Asset::AssetIndexForInstallerLoader loader(manager);
    Bytes seen;
    std::string context;
    KC::Asset::LoadAssetIndexForInstallerCallbackSet callbacks;
    callbacks.OnSuccess = [&](KC::Stream& stream, const std::any& ctx)
    {
        // The callback gets a stream at its start that can seek and whose length is the whole
        // file, so one read of Length() bytes is enough.
        EXPECT_EQ(stream.Position(), 0);
        EXPECT_TRUE(stream.CanSeek());
        seen.resize(static_cast<size_t>(stream.Length()));
        stream.Read(seen.data(), static_cast<int>(seen.size()));
        context = std::any_cast<std::string>(ctx);
    };
    callbacks.OnFailure = [&](const std::any&) { ADD_FAILURE(); };
    // The context is a std::string, not a literal, because any_cast needs the exact stored type: a
    // literal would be stored as a const char* and the cast in OnSuccess would throw.
    loader.Load(dir / "package/index.dat", callbacks, std::string("ctx"));
    // Load only starts the read. Nothing has been delivered when it returns, and one frame later
    // the content is there.
    EXPECT_TRUE(seen.empty());
    Frames(1);
    EXPECT_EQ(seen, content);
    EXPECT_EQ(context, "ctx");
}

TEST_F(InstallerLoaderTest, AFailedReadCallsOnlyOnFailureAndLogsTheReason)
{
    Host* manager = NewHost();
    KE::Asset::AssetIndexForInstallerLoader loader(manager);
    int failures = 0;
    KC::Asset::LoadAssetIndexForInstallerCallbackSet callbacks;
    callbacks.OnSuccess = [&](KC::Stream&, const std::any&) { ADD_FAILURE(); };
    // Adding up the context checks two things at once: one call with context 1 gives 1, while a
    // second call would give 2 and a wrong type would throw.
    callbacks.OnFailure = [&](const std::any& ctx) { failures += std::any_cast<int>(ctx); };
    loader.Load(dir / "package/none.dat", callbacks, 1);
    EXPECT_EQ(failures, 0);
    Frames(1);
    EXPECT_EQ(failures, 1);
    // OnFailure receives the context and no message, so the log is where the reason shows: one
    // entry that holds both the file and the cause.
    auto errors = Take(::Engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("none.dat"), std::string::npos);
    EXPECT_NE(errors[0].find("cannot open the file"), std::string::npos);
    // Without callbacks nothing is called and nothing breaks.
    loader.Load(dir / "package/none.dat", {}, {});
    Frames(1);
    EXPECT_TRUE(Take(::Engine::LogType::Exception).empty());
}

// The constructor refuses a null component, while the component's state is checked on each Load.
// One loader can therefore be tried against a disabled component, an inactive object and a
// destroyed one.
TEST_F(InstallerLoaderTest, ALoaderNeedsALiveActiveEnabledComponent)
{
    try
    {
        KE::Asset::AssetIndexForInstallerLoader loader(nullptr);
        FAIL();
    }
    catch (const KC::ArgumentNullException& e)
    {
        EXPECT_EQ(e.ParamName(), "behaviour");
    }
    Host* manager = NewHost();
    KE::Asset::AssetIndexForInstallerLoader loader(manager);
    manager->SetEnabled(false);
    EXPECT_EQ(ErrorOf([&] { loader.Load("x", {}, {}); }), "Behaviour is not ready to use.");
    manager->SetEnabled(true);
    manager->gameObject()->SetActive(false);
    EXPECT_EQ(ErrorOf([&] { loader.Load("x", {}, {}); }), "Behaviour is not ready to use.");
    // Made active again before it is destroyed, so that the third refusal is due to the
    // destruction and not to the inactive object.
    manager->gameObject()->SetActive(true);
    ::Engine::Object::DestroyImmediate(manager->gameObject());
    EXPECT_EQ(ErrorOf([&] { loader.Load("x", {}, {}); }), "Behaviour is not ready to use.");
}

// The callback runs inside a player tick, so its exception becomes an engine log entry and Frames
// returns normally. A test that expects a throw from Frames would miss it.
TEST_F(InstallerLoaderTest, AnErrorFromOnSuccessIsLoggedByThePlayer)
{
    Host* manager = NewHost();
    dir.Write("package/index.dat", Bytes{1, 2, 3});
    KE::Asset::AssetIndexForInstallerLoader loader(manager);
    KC::Asset::LoadAssetIndexForInstallerCallbackSet callbacks;
    callbacks.OnSuccess = [&](KC::Stream&, const std::any&) { throw std::runtime_error("bad index"); };
    loader.Load(dir / "package/index.dat", callbacks, {});
    Frames(1);
    auto exceptions = Take(::Engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("bad index"), std::string::npos);
}

// The whole stack: a bundle file and an installer index written here, the asset manager, the
// module's preparation and update check, the loader, the engine tasks and the engine's bundles.
TEST_F(AssetManagerTest, ATextAssetLoadsFromABundleFileThroughTheWholeStack)
{
    ::Engine::AssetBundleWriter writer;
    // The bundle holds two texts, but the index below lists the first one alone, and that is the
    // one loaded.
    writer.AddText("Assets/LuaScripts/list.txt", "Common.Main\nGameMain\n");
    writer.AddText("Assets/LuaScripts/Common/Main.lua.bytes", "return 1");
    WriteResource("package", "lua/scripts", writer);

    KC::Asset::AssetIndexForInstaller index;
    auto resource = std::make_shared<KC::Asset::ResourceInfo>();
    resource->Path = "lua/scripts";
    // A nominal size: the real file is longer, since its prefix alone takes 8 bytes. The load from
    // the installer folder below goes through with it.
    resource->Size = 1;
    // The index ties its tables together by path. The same "lua/scripts" keys the resource and its
    // basic info, is listed in the group and is named by the asset, so a path that differs in one
    // place would break the chain from asset to file.
    index.ResourceInfos()[resource->Path] = resource;
    auto basic = std::make_shared<KC::Asset::ResourceBasicInfo>();
    basic->Path = resource->Path;
    index.ResourceBasicInfos()[basic->Path] = basic;
    auto group = std::make_shared<KC::Asset::ResourceGroupInfo>();
    group->ResourcePaths().insert(resource->Path);
    // The group keeps its default id, which is the 0 that GetAssetResourceGroupId returns for the
    // asset further down.
    index.ResourceGroupInfos().push_back(group);
    auto asset = std::make_shared<KC::Asset::AssetInfo>();
    asset->SetPath("Assets/LuaScripts/list.txt");
    asset->SetResourcePath("lua/scripts");
    index.AssetInfos()[asset->Path()] = asset;
    KC::MemoryStream indexStream;
    KC::Asset::BinaryWriter indexWriter(indexStream);
    index.InternalToBinary(indexWriter);
    // The installer index is stored gzip-compressed, unlike the bundle file beside it, which is
    // written as it is.
    dir.Write("package/index.dat", VEX::Kestrel::Core::Asset::Gzip::Compress(indexStream.ToArray()));

    // With updates off, the check needs no server and no remote index, so CheckUpdate can be given
    // null for the remote file info.
    AssetManager* manager = NewManager([](AssetManager& mgr) { mgr.m_UpdateIsEnabled = false; });
    KC::RefPoolModule pools;
    pools.Init();
    manager->SetRefPoolModule(&pools);
    manager->Init();

    std::string prepared = "pending";
    KE::Asset::AssetManagerPrepareCallbackSet prepare;
    prepare.OnSuccess = [&](const std::any& ctx) { prepared = "ok " + std::any_cast<std::string>(ctx); };
    prepare.OnFailure = [&](const std::string& message, const std::any&) { prepared = message; };
    manager->Prepare(prepare, std::string("launch"));
    // Preparation reads the installer index through the loader, which delivers in a later frame,
    // so the result is not there until a tick has run.
    Frames(1);
    // An assertion, not an expectation, because the update check and the load depend on this step.
    // The message shown on failure is the one the callback received.
    ASSERT_EQ(prepared, "ok launch");
    std::string checked = "pending";
    KC::Asset::UpdateCheckCallbackSet check;
    check.OnSuccess = [&](const std::any&) { checked = "ok"; };
    check.OnFailure = [&](const std::string& message, const std::any&) { checked = message; };
    manager->CheckUpdate(nullptr, check, {});
    Frames(1);
    ASSERT_EQ(checked, "ok");

    std::string text;
    std::shared_ptr<KC::Asset::IAssetAccessor> loaded;
    KC::Asset::LoadAssetCallbackSet callbacks;
    callbacks.OnSuccess = [&](const std::shared_ptr<KC::Asset::IAssetAccessor>& accessor, const std::any&)
    {
        // Kept to compare with the accessor LoadAsset returns: the caller holds the same object
        // from the start, before the asset is there.
        loaded = accessor;
        text = KE::Asset::AssetObjectHandle::Get<::Engine::TextAsset>(accessor->AssetObject())->text();
    };
    // A failure also fills text, so the loop below stops at once and the comparison shows the
    // message in place of the content.
    callbacks.OnFailure = [&](const std::shared_ptr<KC::Asset::IAssetAccessor>&, const std::string& message,
                              const std::any&) { text = "failed: " + message; };
    auto accessor = manager->LoadAsset("Assets/LuaScripts/list.txt", callbacks, {});
    EXPECT_TRUE(manager->IsLoadingAnyAsset());
    // The bundle and then the asset are loaded over several frames. The loop depends on no exact
    // number and gives up after ten.
    for (int i = 0; i < 10 && text.empty(); ++i)
    {
        Frames(1);
    }
    EXPECT_EQ(text, "Common.Main\nGameMain\n");
    EXPECT_EQ(loaded, accessor);
    EXPECT_FALSE(manager->IsLoadingAnyAsset());
    // The one loaded asset holds its resource once. This count has to drop before the bundle can
    // be released.
    EXPECT_EQ(manager->GetResourceCacheQueries().at("lua/scripts").RetainCount, 1);
    EXPECT_EQ(manager->GetAssetResourceGroupId("Assets/LuaScripts/list.txt"), 0);
    ASSERT_EQ(::Engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

    // Unloaded and released on request, the bundle goes with the objects loaded from it.
    std::any object = accessor->AssetObject();
    // The asset is given up first, and a frame passes before the bundle release is requested.
    // Releasing the asset alone is not what unloads the bundle here; the explicit request follows
    // for that.
    manager->UnloadAsset(accessor);
    Frames(1);
    manager->RequestUnloadUnusedAssetBundles();
    Frames(1);
    EXPECT_TRUE(::Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    // The handle copied before the unload still exists, but it gives null now that its object has
    // gone with the bundle, not a stale pointer.
    EXPECT_EQ(KE::Asset::AssetObjectHandle::Get(object), nullptr);
    EXPECT_TRUE(manager->GetResourceCacheQueries().empty());
    manager->UnloadUnusedAssets();
    Frames(1);
    // The log has not been drained since set-up, so these two checks cover the whole run from
    // creation to unload.
    EXPECT_TRUE(Take(::Engine::LogType::Exception).empty());
    EXPECT_TRUE(Take(::Engine::LogType::Error).empty());
}

}  // namespace
}  // namespace AssetEngineTest
