// The engine-side loading tasks, their factories, the bundle destroyer and the platform mapping,
// against the engine stand-in's real bundle files.
#include <gtest/gtest.h>

#include <thread>

#include "AssetEngineTestSupport.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/framework/asset/engine/AssetLoadingTaskImpl.h"
#include "kestrel/framework/asset/engine/AssetLoadingTaskImplFactory.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/asset/engine/ResourceDestroyer.h"
#include "kestrel/framework/asset/engine/ResourceLoadingTaskImpl.h"
#include "kestrel/framework/asset/engine/ResourceLoadingTaskImplFactory.h"
#include "kestrel/framework/asset/engine/ResourcePlatform.h"
#include "kestrel/framework/core/Exceptions.h"
#include "support/ErrorOf.h"

namespace AssetEngineTest
{
namespace
{

namespace KC = VEX::Kestrel::Core;
namespace KE = VEX::Kestrel::Engine;
using KE::Asset::AssetLoadingTaskImpl;
using KE::Asset::AssetObjectHandle;
using KE::Asset::ResourceLoadingTaskImpl;
using KestrelTest::ErrorOf;

// Drives the bundle and asset loading tasks by hand against a real bundle file: set the paths,
// call OnStart, let the engine run with Frames, then read the result or the error. The fixture
// writes one bundle holding one text asset, and LoadBundle returns it as a std::any that an asset
// task takes as its resource object. Expected engine log lines are collected with Take, which also
// removes them, so each check sees just the new ones. The last test needs no engine frames and
// checks how platform names map to content platforms.
class AssetEngineTaskTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ::Engine::AssetBundleWriter writer;
        writer.AddText("Assets/LuaScripts/list.txt", "Common.Main\nGameMain\n");
        WriteResource("package", "lua/scripts", writer);
    }

    // The bundle "lua/scripts" of the package folder, loaded through the bundle task.
    std::any LoadBundle(ResourceLoadingTaskImpl& task)
    {
        task.SetResourcePath("lua/scripts");
        task.SetResourceParentDir(dir / "package");
        task.OnStart();
        // OnStart only begins the request; the result arrives with the next engine frame.
        EXPECT_FALSE(task.IsDone());
        Frames(1);
        EXPECT_TRUE(task.IsDone());
        EXPECT_EQ(task.ErrorMessage(), "");
        return task.ResourceObject();
    }
};

TEST_F(AssetEngineTaskTest, ABundleIsReadFromItsResourceFileAtOffsetEightAndItsAssetLoaded)
{
    ResourceLoadingTaskImpl bundleTask;
    std::any bundle = LoadBundle(bundleTask);
    ASSERT_NE(AssetObjectHandle::Get<::Engine::AssetBundle>(bundle), nullptr);
    EXPECT_EQ(bundleTask.Progress(), 1.0f);

    AssetLoadingTaskImpl assetTask;
    assetTask.SetResourceObject(bundle);
    assetTask.SetAssetPath("Assets/LuaScripts/list.txt");
    assetTask.OnStart();
    EXPECT_FALSE(assetTask.IsDone());
    EXPECT_EQ(assetTask.Progress(), 0.0f);
    // The refused second start leaves the running request alone: it still completes in the next
    // frame.
    EXPECT_EQ(ErrorOf([&] { assetTask.OnStart(); }), "Already started");
    Frames(1);
    ASSERT_TRUE(assetTask.IsDone());
    auto* text = AssetObjectHandle::Get<::Engine::TextAsset>(assetTask.AssetObject());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Common.Main\nGameMain\n");
    EXPECT_EQ(assetTask.RetryCount(), 0);

    // Reused after a reset.
    assetTask.OnReset();
    // A reset clears the inputs as well as the results, so both the path and the bundle must be
    // set again before another start.
    EXPECT_EQ(assetTask.AssetPath(), "");
    EXPECT_FALSE(assetTask.AssetObject().has_value());
    EXPECT_FALSE(assetTask.ResourceObject().has_value());
    EXPECT_FALSE(assetTask.IsDone());
    bundleTask.OnReset();
    EXPECT_FALSE(bundleTask.ResourceObject().has_value());
    EXPECT_EQ(bundleTask.ResourcePath(), "");
    EXPECT_EQ(bundleTask.ResourceParentDir(), "");
    // Both requests had finished before their resets, so neither reset warns. Resetting during a
    // request does.
    EXPECT_TRUE(Take(::Engine::LogType::Warning).empty());
}

TEST_F(AssetEngineTaskTest, AMissingAssetNameTakesFiveAttemptsThenFailsWithTheBundleNamed)
{
    ResourceLoadingTaskImpl bundleTask;
    std::any bundle = LoadBundle(bundleTask);
    auto made = KE::Asset::AssetLoadingTaskImplFactory().Get();
    // The factory returns the task through its interface; the cast reaches the retry members,
    // while made keeps ownership.
    auto* task = dynamic_cast<AssetLoadingTaskImpl*>(made.get());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->MaxRetries, 5);
    task->SetResourceObject(bundle);
    task->SetAssetPath("Assets/none.txt");
    task->OnStart();
    // Each frame answers one attempt. Frames 1 to 4 raise RetryCount to 1 to 4 and ask again with
    // no error shown; the fifth reaches MaxRetries and sets the error. MaxRetries therefore counts
    // all attempts, the first included.
    for (int attempt = 1; attempt < 5; ++attempt)
    {
        Frames(1);
        EXPECT_EQ(task->RetryCount(), attempt);
        EXPECT_FALSE(task->IsDone());  // asked again
        EXPECT_EQ(task->ErrorMessage(), "");
    }
    Frames(1);
    EXPECT_EQ(task->RetryCount(), 5);
    // The bundle is named by its file name and type, not by the resource path "lua/scripts" it was
    // loaded with.
    EXPECT_EQ(task->ErrorMessage(),
              "Failed to load asset 'Assets/none.txt' from asset bundle 'scripts.dat (AssetBundle)'.");
    // Further frames leave the count at 5, so no request is made after the final failure.
    Frames(3);
    EXPECT_EQ(task->RetryCount(), 5);
}

TEST_F(AssetEngineTaskTest, TasksRefuseAnEmptyPathAndASecondStart)
{
    AssetLoadingTaskImpl assetTask;
    EXPECT_EQ(ErrorOf([&] { assetTask.OnStart(); }), "Asset path is invalid.");
    ResourceLoadingTaskImpl bundleTask;
    // A start refused for its empty path does not count as started: the same task starts normally
    // below once its path is set.
    EXPECT_EQ(ErrorOf([&] { bundleTask.OnStart(); }), "Asset path is invalid.");
    bundleTask.SetResourcePath("lua/scripts");
    bundleTask.SetResourceParentDir(dir / "package");
    bundleTask.OnStart();
    EXPECT_EQ(ErrorOf([&] { bundleTask.OnStart(); }), "Already started");
}

TEST_F(AssetEngineTaskTest, AnAssetTaskWithoutALiveBundleEndsWithItsError)
{
    AssetLoadingTaskImpl task;
    task.SetAssetPath("Assets/a.txt");
    task.OnStart();
    // With no bundle set, the error is there as soon as OnStart returns, without a frame or any
    // retries, and the bundle's name reads 'null'.
    EXPECT_EQ(task.ErrorMessage(), "Failed to load asset 'Assets/a.txt' from asset bundle 'null'.");
}

TEST_F(AssetEngineTaskTest, BundleFailuresNameTheFileWithoutItsExtension)
{
    // Three bytes end before offset eight, where the bundle data begins. The 40 bytes of the next
    // file reach past it but hold no valid bundle, and "missing" has no file at all.
    dir.Write("package/short.dat", std::vector<uint8_t>{1, 2, 3});
    dir.Write("package/damaged.dat", std::vector<uint8_t>(40, 7));
    for (const char* name : {"missing", "short", "damaged"})
    {
        SCOPED_TRACE(name);
        ResourceLoadingTaskImpl task;
        task.SetResourcePath(name);
        task.SetResourceParentDir(dir / "package");
        task.OnStart();
        Frames(1);
        // A failed load also counts as done, so IsDone alone does not mean success; the empty
        // resource object and the error message tell the two apart.
        EXPECT_TRUE(task.IsDone());
        EXPECT_FALSE(task.ResourceObject().has_value());
        EXPECT_EQ(task.ErrorMessage(),
                  "Failed to create asset bundle from path '" + (dir / "package/") + name + "'.");
        // The engine says why.
        EXPECT_EQ(Take(::Engine::LogType::Error).size(), 1u);
    }
}

TEST_F(AssetEngineTaskTest, UnsafeResourcePathsAreNeverJoinedToTheFolder)
{
    // These climb out of the folder, start at the root, use a backslash or contain an empty
    // segment. The first would lead back to the real bundle if it were joined, so an empty list of
    // loaded bundles shows that it was not.
    for (const char* path : {"../package/lua/scripts", "/etc/passwd", "a\\b", "a//b"})
    {
        SCOPED_TRACE(path);
        ResourceLoadingTaskImpl task;
        task.SetResourcePath(path);
        task.SetResourceParentDir(dir / "package");
        task.OnStart();
        // Reported through ErrorMessage, not thrown.
        EXPECT_EQ(task.ErrorMessage(),
                  std::string("Resource path '") + path + "' is not a safe relative path.");
        Frames(1);
        // No request was started, so IsDone stays false even after a frame. Code that polls a task
        // must look at ErrorMessage too, or it would wait forever.
        EXPECT_FALSE(task.IsDone());
        EXPECT_TRUE(::Engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    }
}

TEST_F(AssetEngineTaskTest, ABundleLoadTheEngineRefusesIsLoggedAndFailsTheTask)
{
    ResourceLoadingTaskImpl task;
    task.SetResourcePath("lua/scripts");
    task.SetResourceParentDir(dir / "package");
    // The engine refuses bundle loads off its main thread.
    std::thread([&] { task.OnStart(); }).join();
    const std::string refusal =
        "Engine::EngineException: AssetBundle.LoadFromFileAsync can only be called from the main thread.";
    // OnStart catches the engine's exception and keeps its type and text as the error. If it
    // escaped the thread's function, the whole process would terminate.
    EXPECT_EQ(task.ErrorMessage(), refusal);
    EXPECT_EQ(Take(::Engine::LogType::Error),
              std::vector<std::string>{"读取Assetbundle失败：-----" + refusal});
}

TEST_F(AssetEngineTaskTest, AResetWhileARequestRunsWarnsAndTheLateResultIsIgnored)
{
    ResourceLoadingTaskImpl bundleTask;
    std::any bundle = LoadBundle(bundleTask);
    AssetLoadingTaskImpl task;
    task.SetResourceObject(bundle);
    task.SetAssetPath("Assets/LuaScripts/list.txt");
    task.OnStart();
    task.OnReset();
    EXPECT_EQ(
        Take(::Engine::LogType::Warning),
        std::vector<std::string>{"Asset bundle request not done for asset 'Assets/LuaScripts/list.txt'."});
    // The engine finishes the abandoned request in this frame, but the reset task must stay blank
    // and not pick up the old result.
    Frames(1);
    EXPECT_FALSE(task.AssetObject().has_value());
    EXPECT_FALSE(task.IsDone());

    ResourceLoadingTaskImpl second;
    second.SetResourcePath("lua/scripts");
    second.SetResourceParentDir(dir / "package");
    second.OnStart();
    second.OnReset();
    EXPECT_EQ(Take(::Engine::LogType::Warning),
              std::vector<std::string>{"Asset bundle create request not done for path 'lua/scripts'."});
    {
        // A task destroyed while its request runs is never called back.
        ResourceLoadingTaskImpl dropped;
        dropped.SetResourcePath("lua/scripts");
        dropped.SetResourceParentDir(dir / "package");
        dropped.OnStart();
    }
    // Lets the engine finish the request whose task has just gone out of scope. A callback into
    // that task would touch a destroyed object.
    Frames(1);
}

TEST_F(AssetEngineTaskTest, TheDestroyerUnloadsABundleWithItsObjectsAndRefusesAnythingElse)
{
    ResourceLoadingTaskImpl bundleTask;
    std::any bundle = LoadBundle(bundleTask);
    AssetLoadingTaskImpl task;
    task.SetResourceObject(bundle);
    task.SetAssetPath("Assets/LuaScripts/list.txt");
    task.OnStart();
    Frames(1);
    std::any text = task.AssetObject();
    ASSERT_NE(AssetObjectHandle::Get(text), nullptr);

    KE::Asset::ResourceDestroyer destroyer;
    destroyer.Destroy(bundle);
    // The std::any still holds its handle after the unload, but the handle now yields null. The
    // text loaded from the bundle goes the same way.
    EXPECT_EQ(AssetObjectHandle::Get(bundle), nullptr);
    EXPECT_EQ(AssetObjectHandle::Get(text), nullptr);
    // An already unloaded bundle, an empty value, a text whose object is gone and a plain int all
    // get the same exception, so destroying a bundle twice is an error, not a no-op.
    for (const std::any& bad : {bundle, std::any(), text, std::any(42)})
    {
        try
        {
            destroyer.Destroy(bad);
            ADD_FAILURE();
        }
        catch (const KC::ArgumentException& e)
        {
            EXPECT_STREQ(e.what(), "Invalid AssetBundle.");
            EXPECT_EQ(e.ParamName(), "obj");
        }
    }
}

TEST_F(AssetEngineTaskTest, FactoriesMakeANewTaskEachTime)
{
    KE::Asset::AssetLoadingTaskImplFactory assets;
    KE::Asset::ResourceLoadingTaskImplFactory resources;
    auto a = assets.Get();
    auto b = assets.Get();
    // Both tasks are still alive here, so different addresses mean different objects and not one
    // reused after being freed.
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(dynamic_cast<ResourceLoadingTaskImpl*>(resources.Get().get()), nullptr);
}

TEST(ResourcePlatformTest, EnginePlatformsMapToContentPlatformsAndTheRestIsRefused)
{
    using KE::Asset::ResourcePlatform;
    struct Case
    {
        const char* engine;
        bool editor;
        const char* expected;  // null: refused
    };
    // Android appears twice: as a player it maps to Android, but with the editor flag set it is
    // refused, so the flag overrides a supported name. WebGLPlayer is refused even outside the
    // editor.
    const Case cases[] = {
        {"Android", false, "Android"},        {"IPhonePlayer", false, "iOS"},
        {"OSXPlayer", false, "Standalone"},   {"WindowsPlayer", false, "Standalone"},
        {"LinuxPlayer", false, "Standalone"}, {"Android", true, nullptr},
        {"LinuxEditor", true, nullptr},       {"WebGLPlayer", false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.engine);
        if (c.expected)
        {
            EXPECT_STREQ(KE::Asset::ResourcePlatformName(KE::Asset::ResourcePlatformOf(c.engine, c.editor)),
                         c.expected);
            continue;
        }
        try
        {
            KE::Asset::ResourcePlatformOf(c.engine, c.editor);
            ADD_FAILURE();
        }
        catch (const KC::InvalidOperationException& e)
        {
            EXPECT_EQ(std::string(e.what()), std::string("Unsupported runtime platform '") + c.engine + "'.");
        }
    }
    // Pins the numeric values, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(ResourcePlatform::Standalone), 0);
    EXPECT_EQ(static_cast<int>(ResourcePlatform::Android), 1);
    EXPECT_EQ(static_cast<int>(ResourcePlatform::iOS), 2);
}

}  // namespace
}  // namespace AssetEngineTest
