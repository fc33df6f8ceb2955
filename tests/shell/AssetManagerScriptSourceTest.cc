// Script assets through an asset manager: the text asset's bytes reach the host, every accessor
// is unloaded once, and each way a load can fail reaches OnFailure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeAssetManager.h"
#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/assets/AssetBundleCreateRequest.h"
#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/asset/engine/IAssetManager.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/AssetManagerScriptSource.h"
#include "kestrel/shell/LuaManager.h"
#include "support/FakeScriptAssets.h"
#include "support/ShellTest.h"

namespace
{

namespace Asset = VEX::Kestrel::Core::Asset;
using VEX::Kestrel::Engine::Asset::AssetObjectHandle;
using VEX::Kestrel::Engine::Asset::IAssetManager;

using ShellTest::FakeAccessor;

// Answers LoadAsset at once from its objects (or its failures); unloading resets the accessor as
// the real loader's reuse would.
class FakeAssetManager : public ShellTest::AssetManagerStub
{
public:
    // Keyed by the full asset path. LoadAsset reads it with at(), so a path that is in neither
    // this map nor failures throws std::out_of_range instead of reaching a callback.
    std::map<std::string, std::any> objects;
    std::map<std::string, std::string> failures;
    // A non-empty value makes LoadAsset throw before it counts the load or creates an accessor, so
    // a refused load leaves nothing to unload.
    std::string refusal;
    std::vector<std::shared_ptr<Asset::IAssetAccessor>> unloaded;
    // Counts the calls that got past the refusal check, including those that then end in
    // OnFailure.
    int loads = 0;

    std::shared_ptr<Asset::IAssetAccessor> LoadAsset(const std::string& assetPath,
                                                     const Asset::LoadAssetCallbackSet& callbackSet,
                                                     std::any context) override
    {
        if (!refusal.empty())
        {
            throw VEX::Kestrel::Core::InvalidOperationException(refusal);
        }
        ++loads;
        auto accessor = std::make_shared<FakeAccessor>();
        accessor->path = assetPath;
        if (auto failure = failures.find(assetPath); failure != failures.end())
        {
            // The status is set before the callback runs, so the callback sees a finished
            // accessor. The callback also runs before LoadAsset returns, so the caller has to work
            // with the accessor passed to it and not with the return value.
            accessor->status = Asset::AssetAccessorStatus::Failure;
            callbackSet.OnFailure(accessor, failure->second, context);
            return accessor;
        }
        accessor->object = objects.at(assetPath);
        accessor->status = Asset::AssetAccessorStatus::Ready;
        callbackSet.OnSuccess(accessor, context);
        return accessor;
    }

    void UnloadAsset(const std::shared_ptr<Asset::IAssetAccessor>& assetAccessor) override
    {
        // The cast holds because LoadAsset hands out FakeAccessor objects only. Resetting here
        // means that a caller has to take what it needs from the accessor before unloading it.
        static_cast<FakeAccessor*>(assetAccessor.get())->Reset();
        // Each call adds an entry, even for an accessor that is already listed, so a double unload
        // shows up in the size of the list.
        unloaded.push_back(assetAccessor);
    }
};

class AssetManagerScriptSourceTest : public ShellTest::ShellFixture
{
protected:
    // Real text assets: written into a bundle and loaded by the engine.
    void LoadTextAssets(const std::map<std::string, std::vector<uint8_t>>& assets)
    {
        Engine::AssetBundleWriter writer;
        for (const auto& [name, bytes] : assets)
        {
            writer.Add(name, Engine::AssetType::TextAsset, bytes);
        }
        const std::string file = (root() / "scripts.bundle").string();
        writer.WriteFile(file);
        auto request = Engine::AssetBundle::LoadFromFileAsync(file);
        // The request is asynchronous. One frame lets it finish before its bundle is read.
        Frames(1);
        Engine::AssetBundle* bundle = request->assetBundle();
        // A failed ASSERT returns from this helper only. The calling test goes on, with
        // manager.objects lacking the assets that were not loaded.
        ASSERT_NE(bundle, nullptr) << request->error();
        for (const auto& [name, bytes] : assets)
        {
            auto load = bundle->LoadAssetAsync(name);
            Frames(1);
            ASSERT_NE(load->asset(), nullptr) << name;
            // The asset keeps its bundle name as its key, so the names passed in must be the exact
            // paths the source will ask the manager for.
            manager.objects[name] = AssetObjectHandle::Wrap(load->asset());
        }
    }

    // The source reaches this object through the lambda, so objects, failures and refusals that a
    // test sets here decide what the source gets back. Being declared first, it is also destroyed
    // after the fixture's own pointer to the source.
    FakeAssetManager manager;
    std::shared_ptr<AssetManagerScriptSource> source =
        std::make_shared<AssetManagerScriptSource>([this]() -> IAssetManager* { return &manager; });
};

TEST_F(AssetManagerScriptSourceTest, TheHostBootsFromTextAssetsAndEveryAccessorIsUnloadedOnce)
{
    using ShellTest::FakeScriptAssets;
    // The list holds one module path per line, with Common/Main before GameMain and no newline
    // after the last entry.
    const std::string list =
        FakeScriptAssets::ModulePath("Common/Main") + "\n" + FakeScriptAssets::ModulePath("GameMain");
    // The list is stored as plain text, while both modules are enciphered with the test key, the
    // same key the host is given below.
    LoadTextAssets({
        {"Assets/LuaScripts/list.txt", std::vector<uint8_t>(list.begin(), list.end())},
        {FakeScriptAssets::ModulePath("Common/Main"),
         ShellTest::Encipher("booted = 'common'", ShellTest::TestKey())},
        {FakeScriptAssets::ModulePath("GameMain"),
         ShellTest::Encipher("GameMain = {}\nfunction GameMain.Start() booted = booted .. ',start' end",
                             ShellTest::TestKey())},
    });

    LuaManager* host = LuaManager::Instance();
    // The source and the key provider are set before LoadLuaScripts, which needs the one to fetch
    // the list and the modules and the other to read the modules.
    host->SetScriptAssetSource(source);
    host->SetScriptKeyProvider(&ShellTest::TestKey);
    int successes = 0;
    // The fake manager answers inside LoadAsset, so the whole chain of list and modules is done
    // when this call returns and successes can be checked without running frames.
    host->LoadLuaScripts(
        "list.txt", [&successes] { ++successes; }, nullptr,
        [](const std::string& message) { FAIL() << message; });
    EXPECT_EQ(successes, 1);
    host->OnInit();
    host->StartGame();
    // Common/Main sets booted to 'common' and GameMain.Start appends ',start'. The result
    // therefore shows that both modules ran and that Start came after them; with booted still nil,
    // the concatenation would be a Lua error.
    EXPECT_EQ(host->luaEnv->GetGlobal<std::string>("booted"), "common,start");
    // One load for the list and one for each of the two modules, matched by three unloads.
    EXPECT_EQ(manager.loads, 3);
    EXPECT_EQ(manager.unloaded.size(), 3u);
}

TEST_F(AssetManagerScriptSourceTest, EachWayALoadFailsReachesOnFailure)
{
    Engine::GameObject* notText = Engine::GameObject::Create("NotText");
    manager.objects["object"] = AssetObjectHandle::Wrap(notText);
    manager.failures["missing"] = "Asset 'missing' is not in the index.";
    struct Case
    {
        const char* name;
        std::string path;
        std::string refusal;
        bool withManager;
        std::string message;
        // One where LoadAsset produced an accessor, even a failed one or one holding the wrong
        // type, and zero where it threw or there was no manager to call.
        size_t unloads;
    };
    const std::vector<Case> cases{
        {"asset layer failure", "missing", "", true, "Asset 'missing' is not in the index.", 1},
        {"not a text asset", "object", "", true, "The asset 'object' is not a text asset.", 1},
        {"refused", "any", "Update checking not successfully done.", true,
         "Update checking not successfully done.", 0},
        {"no manager", "any", "", false, "There is no asset manager to load 'any' with.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The manager is shared by the cases, so the unload list is emptied and the refusal
        // overwritten each time. Without that, the counts would add up and a refusal would carry
        // over into the next case.
        manager.unloaded.clear();
        manager.refusal = c.refusal;
        AssetManagerScriptSource tested([&]() -> IAssetManager*
                                        { return c.withManager ? &manager : nullptr; });
        std::vector<std::string> failures;
        // Path and message are joined into one string per call, so the single ElementsAre below
        // checks both of them and also that OnFailure ran exactly once.
        tested.LoadTextAsset(
            c.path, {[](const std::string&, std::vector<uint8_t>) { FAIL() << "no success expected"; },
                     [&failures](const std::string& path, const std::string& message)
                     { failures.push_back(path + ": " + message); }});
        EXPECT_THAT(failures, ::testing::ElementsAre(c.path + ": " + c.message));
        EXPECT_EQ(manager.unloaded.size(), c.unloads);
    }
}

TEST_F(AssetManagerScriptSourceTest, AnErrorOfTheHostsCallbackIsNotReportedAsAFailedLoad)
{
    // A game object is not a text asset, which is enough to send the load to OnFailure.
    manager.objects["object"] = AssetObjectHandle::Wrap(Engine::GameObject::Create("NotText"));
    int failures = 0;
    EXPECT_THROW(source->LoadTextAsset("object", {nullptr,
                                                  [&failures](const std::string&, const std::string&)
                                                  {
                                                      ++failures;
                                                      throw std::runtime_error("host callback broke");
                                                  }}),
                 std::runtime_error);
    // The load fails once, for the wrong type. A count of two would mean that the exception from
    // the callback had been caught and reported as another failed load.
    EXPECT_EQ(failures, 1);
}

}  // namespace
