// AssetExtension: what reaches the asset manager for loads by path and by id, the id errors and -1,
// the updater calls, the manager's own errors passing through, and the Lua export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "FakeAssetManager.h"
#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/AssetExtension.h"
#include "kestrel/shell/RawdataLuaBindings.h"
#include "kestrel/shell/ScriptServicesLuaBindings.h"
#include "kestrel/shell/ShellLuaBindings.h"
#include "support/ErrorOf.h"
#include "support/ShellTest.h"

namespace ShellTest
{
namespace
{

namespace Core = VEX::Kestrel::Core;
using KestrelTest::ErrorOf;
using KTOV_Lumen::Slot::AssetExtension;
using ::testing::ElementsAre;
using AccessorPtr = std::shared_ptr<Asset::IAssetAccessor>;

// A load as the manager received it.
struct Request
{
    std::string operation;
    std::string path;
    // Kept so that a test can play the manager later and report success or failure when it
    // chooses.
    Asset::LoadAssetCallbackSet callbacks;
    std::any context;
    // The same object the caller was given, so a test can check that it was handed back unwrapped.
    std::shared_ptr<FakeAccessor> accessor;
};

// Logs the start and stop calls in order and does no updating. The queries give fixed answers,
// since these tests do not depend on them.
class RecordingUpdater : public Asset::IResourceUpdater
{
public:
    bool IsReady() const override { return true; }
    std::vector<int32_t> GetAvailableResourceGroupIds() override { return {}; }
    void GetAvailableResourceGroupIds(std::vector<int32_t>*) override {}
    Asset::ResourceGroupStatus GetResourceGroupStatus(int32_t) override
    {
        return Asset::ResourceGroupStatus::UpToDate;
    }
    // Nothing is reported from here: the callbacks are stored, and the test fires them itself.
    void StartUpdatingResourceGroup(int32_t groupId, const Asset::ResourceGroupUpdateCallbackSet& callbackSet,
                                    std::any context) override
    {
        calls.push_back("start " + std::to_string(groupId));
        callbacks = callbackSet;
        lastContext = std::move(context);
    }
    bool StopUpdatingResourceGroup(int32_t groupId) override
    {
        calls.push_back("stop " + std::to_string(groupId));
        // True for group 3 alone, so a test can see both answers come through the extension.
        return groupId == 3;
    }
    void StopAllUpdatingResourceGroups() override { calls.push_back("stop all"); }
    std::shared_ptr<Asset::ResourceGroupUpdateSummary> GetResourceGroupUpdateSummary(int32_t) override
    {
        return nullptr;
    }

    std::vector<std::string> calls;
    Asset::ResourceGroupUpdateCallbackSet callbacks;
    // Starts with a value so that finding it empty later proves an empty context was passed, not
    // merely that nothing was stored.
    std::any lastContext = std::string("untouched");
};

// Stands in for the asset manager. The four kinds of load end in Record under their own names, so
// a load sent to the wrong method shows in the request.
class RecordingAssets : public AssetManagerStub
{
public:
    AccessorPtr LoadAsset(const std::string& path, const Asset::LoadAssetCallbackSet& callbacks,
                          std::any context) override
    {
        return Record("LoadAsset", path, callbacks, std::move(context));
    }
    AccessorPtr LoadSprite(const std::string& path, const Asset::LoadAssetCallbackSet& callbacks,
                           std::any context) override
    {
        return Record("LoadSprite", path, callbacks, std::move(context));
    }
    AccessorPtr LoadMultiplySprite(const std::string& path, const Asset::LoadAssetCallbackSet& callbacks,
                                   std::any context) override
    {
        return Record("LoadMultiplySprite", path, callbacks, std::move(context));
    }
    AccessorPtr LoadSceneAsset(const std::string& path, const Asset::LoadAssetCallbackSet& callbacks,
                               std::any context) override
    {
        return Record("LoadSceneAsset", path, callbacks, std::move(context));
    }
    void UnloadAsset(const AccessorPtr& accessor) override { unloaded.push_back(accessor); }
    // The query is logged before the lookup, so a test can tell a -1 given here from one the
    // extension gave without asking.
    int32_t GetAssetResourceGroupId(const std::string& path) override
    {
        groupQueries.push_back(path);
        auto it = groups.find(path);
        return it == groups.end() ? -1 : it->second;
    }
    Asset::IResourceUpdater* ResourceUpdater() const override { return updater; }
    void RequestUnloadUnusedAssetBundles() override { calls.push_back("RequestUnloadUnusedAssetBundles"); }
    void UnloadUnusedAssets() override { calls.push_back("UnloadUnusedAssets"); }
    bool IsLoadingAnyAsset() const override { return loading; }

    std::vector<Request> requests;
    std::vector<AccessorPtr> unloaded;
    std::vector<std::string> groupQueries;
    std::vector<std::string> calls;
    // Group by path. A path that is not listed gets -1, while 0 is an ordinary group.
    std::map<std::string, int32_t> groups;
    Asset::IResourceUpdater* updater = nullptr;
    bool loading = false;

private:
    // Makes an accessor for the path, stores the request and returns the accessor, without calling
    // any callback. A new request can move the stored ones in memory, so a reference to an element
    // must not be kept across another load.
    AccessorPtr Record(const char* operation, const std::string& path,
                       const Asset::LoadAssetCallbackSet& callbacks, std::any context)
    {
        auto accessor = std::make_shared<FakeAccessor>();
        accessor->path = path;
        requests.push_back({operation, path, callbacks, std::move(context), accessor});
        return accessor;
    }
};

class AssetExtensionTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the table and the fake manager are filled. The
        // ids 1 and -5 cover both signs, and Coin's group 0 checks that zero is not taken for "no
        // group".
        ShellFixture::SetUp();
        (*table.mutable_assets())[1].set_path("Assets/UI/Coin.png");
        (*table.mutable_assets())[-5].set_path("Assets/Fx/Hammer.prefab");
        assets.groups = {{"Assets/UI/Coin.png", 0}, {"Assets/Fx/Hammer.prefab", 4}};
        assets.updater = &updater;
        // The extension gets the table's address and not a copy, so the table has to outlive its
        // use.
        extension.SetAssetTable(&table);
    }

    rawdata::asset_conf table;
    RecordingUpdater updater;
    RecordingAssets assets;
    // Declared last because it is built from the address of assets: it is created after the
    // manager and destroyed before it.
    AssetExtension extension{&assets};
};

TEST_F(AssetExtensionTest, LoadsReachTheManagerWithTheirCallbacksAndContext)
{
    std::vector<std::string> reports;
    // any_cast throws if the context no longer holds a std::string, so a context that was wrapped
    // or dropped on the way would fail the test.
    auto onSuccess = [&reports](const AccessorPtr& a, const std::any& ctx)
    { reports.push_back("ok " + a->AssetPath() + " " + std::any_cast<std::string>(ctx)); };
    auto onFailure = [&reports](const AccessorPtr&, const std::string& message, const std::any&)
    { reports.push_back("failed " + message); };
    // Pairs a call on the extension with the operation and path the manager should see. The load
    // by id expects LoadAsset with the path from the table: -5 becomes "Assets/Fx/Hammer.prefab".
    struct Case
    {
        const char* operation;
        std::function<AccessorPtr()> load;
        std::string path;
    };
    const std::vector<Case> cases{
        {"LoadAsset",
         [&] { return extension.LoadAsset("Assets/a.prefab", onSuccess, onFailure, std::string("c")); },
         "Assets/a.prefab"},
        {"LoadAsset", [&] { return extension.LoadAsset(-5, onSuccess, onFailure, std::string("c")); },
         "Assets/Fx/Hammer.prefab"},
        {"LoadSprite",
         [&] { return extension.LoadSprite("Assets/s.png", onSuccess, onFailure, std::string("c")); },
         "Assets/s.png"},
        {"LoadMultiplySprite",
         [&] { return extension.LoadMultiplySprite("Assets/m.png", onSuccess, onFailure, std::string("c")); },
         "Assets/m.png"},
        {"LoadSceneAsset",
         [&] { return extension.LoadSceneAsset("Assets/x.unity", onSuccess, onFailure, std::string("c")); },
         "Assets/x.unity"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Cleared for each case, so that exactly one request means this load made one call to the
        // manager.
        assets.requests.clear();
        reports.clear();
        AccessorPtr returned = c.load();
        ASSERT_EQ(assets.requests.size(), 1u);
        Request& r = assets.requests[0];
        EXPECT_EQ(r.operation, c.operation);
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(returned, r.accessor);
        // The extension's loads take only success and failure callbacks, so the progress one must
        // stay empty rather than be filled with a do-nothing function.
        EXPECT_FALSE(r.callbacks.OnProgress);
        ASSERT_TRUE(r.callbacks.OnSuccess);
        ASSERT_TRUE(r.callbacks.OnFailure);
        // Fires the callbacks as the manager would. The reports show that each reached its own
        // function and that the context "c" came back.
        r.callbacks.OnSuccess(r.accessor, r.context);
        r.callbacks.OnFailure(r.accessor, "gone", r.context);
        EXPECT_THAT(reports, ElementsAre("ok " + c.path + " c", "failed gone"));
    }

    // The list was cleared on each pass, so element 0 is the request of the last case, the scene
    // load.
    extension.UnloadAsset(assets.requests[0].accessor);
    EXPECT_THAT(assets.unloaded, ElementsAre(assets.requests[0].accessor));
    extension.RequestUnloadUnusedAssetBundles();
    extension.UnloadUnusedAssets();
    EXPECT_THAT(assets.calls, ElementsAre("RequestUnloadUnusedAssetBundles", "UnloadUnusedAssets"));
    assets.loading = true;
    EXPECT_TRUE(extension.IsLoadingAnyAsset());
    EXPECT_FALSE(extension.EditorMode());
    EXPECT_EQ(extension.ResourceUpdater(), &updater);
}

TEST_F(AssetExtensionTest, AnUnknownIdIsAnArgumentErrorForLoadsAndMinusOneForTheGroup)
{
    try
    {
        // Caught by hand because the parameter name is checked as well as the message.
        extension.LoadAsset(7, nullptr, nullptr, {});
        FAIL() << "no exception";
    }
    catch (const Core::ArgumentException& e)
    {
        EXPECT_STREQ(e.what(), "Cannot find asset with ID '7'.");
        EXPECT_EQ(e.ParamName(), "assetId");
    }
    // The id is refused before anything is asked of the manager.
    EXPECT_TRUE(assets.requests.empty());

    // For a group query an unknown id is a normal answer and not an error. The empty log below
    // shows that this -1 came from the extension and not from the fake's own fallback.
    EXPECT_EQ(extension.GetAssetResourceGroupId(7), -1);
    EXPECT_TRUE(assets.groupQueries.empty());
    EXPECT_EQ(extension.GetAssetResourceGroupId(-5), 4);
    EXPECT_EQ(extension.GetAssetResourceGroupId(1), 0);
    // Only ids found in the table lead to a query, made with the path and in the order of the
    // calls.
    EXPECT_THAT(assets.groupQueries, ElementsAre("Assets/Fx/Hammer.prefab", "Assets/UI/Coin.png"));

    // Rows merged into the table later are found: the extension reads the table it was given.
    (*table.mutable_assets())[7].set_path("Assets/Late.png");
    assets.groups["Assets/Late.png"] = 2;
    EXPECT_EQ(extension.GetAssetResourceGroupId(7), 2);

    // Before the launch sets the table, every id lookup fails.
    extension.SetAssetTable(nullptr);
    // A missing table is reported differently from an unknown id: even the group query throws here
    // instead of answering -1.
    EXPECT_EQ(ErrorOf([&] { extension.LoadAsset(1, nullptr, nullptr, {}); }), "Not set.");
    EXPECT_EQ(ErrorOf([&] { extension.GetAssetResourceGroupId(1); }), "Not set.");
}

TEST_F(AssetExtensionTest, AnAssetExistsWhenTheReadWriteIndexGivesItAGroup)
{
    // Existence is decided by the group not being -1. Coin is in group 0 and must still count as
    // existing, so a test for a positive group would be wrong.
    for (auto [path, exists] :
         {std::pair{"Assets/UI/Coin.png", true}, std::pair{"Assets/Fx/Hammer.prefab", true},
          std::pair{"Assets/Nowhere.png", false}})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(extension.CheckAssetExist(path), exists);
    }
    EXPECT_EQ(extension.GetAssetResourceGroupId("Assets/Nowhere.png"), -1);
}

TEST_F(AssetExtensionTest, GroupUpdatesGoToTheUpdaterWithTheFiveCallbacksAndNoContext)
{
    std::vector<std::string> seen;
    // Each callback writes a text of its own, so two of them swapped on the way to the updater
    // would change the list checked below.
    extension.StartUpdatingResourceGroup(
        3, [&seen](const std::any&) { seen.push_back("all ok"); },
        [&seen](const std::string& m, const std::any&) { seen.push_back("all failed " + m); },
        [&seen](const std::string& p, int64_t size, const std::any&)
        { seen.push_back(p + " " + std::to_string(size)); },
        [&seen](const std::string& p, const std::string& m, const std::any&)
        { seen.push_back(p + " failed " + m); },
        [&seen](const std::string& p, int64_t done, int64_t size, const std::any&)
        { seen.push_back(p + " " + std::to_string(done) + "/" + std::to_string(size)); });
    EXPECT_FALSE(updater.lastContext.has_value());
    const Asset::ResourceGroupUpdateCallbackSet& c = updater.callbacks;
    // Called directly on the set the updater received. The contexts are empty, as the test's
    // functions ignore them.
    c.OnAllSuccess({});
    c.OnAllFailure("net", {});
    c.OnSingleSuccess("r", 9, {});
    c.OnSingleFailure("r", "crc", {});
    c.OnSingleProgress("r", 4, 9, {});
    EXPECT_THAT(seen, ElementsAre("all ok", "all failed net", "r 9", "r failed crc", "r 4/9"));

    // The updater's answer is returned as it is: true for 3 and false for 5. Both calls reach it,
    // as the log shows.
    EXPECT_TRUE(extension.StopUpdatingResourceGroup(3));
    EXPECT_FALSE(extension.StopUpdatingResourceGroup(5));
    extension.StopAllUpdatingResourceGroups();
    EXPECT_THAT(updater.calls, ElementsAre("start 3", "stop 3", "stop 5", "stop all"));

    // The updater is fetched from the manager when needed and not remembered, so removing it takes
    // effect at the next call.
    assets.updater = nullptr;
    EXPECT_EQ(ErrorOf([&] { extension.StopAllUpdatingResourceGroups(); }), "Not set.");
}

TEST_F(AssetExtensionTest, TheManagersOwnErrorsPassThroughUnchanged)
{
    // A missing manager is refused on construction, not at first use.
    EXPECT_THROW(AssetExtension(nullptr), Core::ArgumentNullException);
    Engine::GameObject* go = Engine::GameObject::Create("Assets");
    auto* manager = go->AddComponent<VEX::Kestrel::Engine::Asset::AssetManager>();
    // The manager is given an initialised pool module before its own Init. No update check is run
    // afterwards, which is the state that produces the errors below.
    Core::RefPoolModule pools;
    pools.Init();
    manager->SetRefPoolModule(&pools);
    manager->Init();
    AssetExtension real(manager);
    real.SetAssetTable(&table);
    EXPECT_EQ(ErrorOf([&] { real.CheckAssetExist("Assets/UI/Coin.png"); }),
              "Update checking not successfully done.");
    // Id 1 is in the table, so the query goes on to the manager and its error comes out. Id 7
    // below is answered with -1 before the manager is asked, so it succeeds even in this state.
    EXPECT_EQ(ErrorOf([&] { real.GetAssetResourceGroupId(1); }), "Update checking not successfully done.");
    EXPECT_EQ(ErrorOf([&] { real.LoadAsset(-5, nullptr, nullptr, {}); }),
              "Update checking not successfully done.");
    EXPECT_FALSE(real.IsLoadingAnyAsset());
    EXPECT_EQ(real.GetAssetResourceGroupId(7), -1);
}

TEST_F(AssetExtensionTest, LuaLoadsByIdAndPathAndGetsItsContextBack)
{
    Script::LuaEnv env;
    Script::LuaTypeRegistrar lua(env);
    // The types and exports are registered before the chunk below uses the extension and its
    // accessors from Lua.
    Engine::RegisterEngineTypes(lua);
    RawdataLuaBindings::Register(env);
    KTOV_Lumen::Slot::ScriptServicesLuaBindings::Register(env);
    env.SetGlobal("assets", &extension);
    // A number selects the load by id and a string the load by path. The first load runs in pcall
    // because its error has to end up in a variable instead of stopping the chunk. The callbacks
    // only set globals or raise an error, and they run later, when the test fires them.
    env.DoString(R"(
        ok, message = pcall(function() assets:LoadAsset(7, nil, nil, nil) end)
        missing = assets:GetAssetResourceGroupId(7)
        group = assets:GetAssetResourceGroupId("Assets/Fx/Hammer.prefab")
        exists = assets:CheckAssetExist("Assets/Nowhere.png")
        ctx = {}
        accessor = assets:LoadAsset(1, function(a, c) loaded = {a.AssetPath, c == ctx} end,
                                    function(a, m, c) error("lua failure handler broke") end, ctx)
        assets:LoadSprite("Assets/s.png", nil, nil, 5)
    )");
    EXPECT_FALSE(env.GetGlobal<bool>("ok"));
    EXPECT_THAT(env.GetGlobal<std::string>("message"),
                ::testing::HasSubstr("Cannot find asset with ID '7'."));
    EXPECT_EQ(env.GetGlobal<int>("missing"), -1);
    EXPECT_EQ(env.GetGlobal<int>("group"), 4);
    EXPECT_FALSE(env.GetGlobal<bool>("exists"));

    // Two and not three: the load of id 7 failed before it reached the manager. Both loads are
    // done by now, so the reference taken next stays valid.
    ASSERT_EQ(assets.requests.size(), 2u);
    Request& r = assets.requests[0];
    EXPECT_EQ(r.path, "Assets/UI/Coin.png");
    r.callbacks.OnSuccess(r.accessor, r.context);
    EXPECT_EQ(env.DoString("return loaded[1]").at(0).As<std::string>(), "Assets/UI/Coin.png");
    // Tables compare by identity in Lua, so this shows that the very same ctx came back through
    // the C++ context, not a copy of it.
    EXPECT_TRUE(env.DoString("return loaded[2]").at(0).As<bool>());
    EXPECT_TRUE(env.DoString("return accessor.AssetPath == 'Assets/UI/Coin.png'").at(0).As<bool>());
    // A Lua error in a callback is logged; it never reaches the asset tick that reported.
    EXPECT_NO_THROW(r.callbacks.OnFailure(r.accessor, "gone", r.context));
    EXPECT_THAT(Messages(Engine::LogType::Error),
                ElementsAre(::testing::HasSubstr("lua failure handler broke")));
    // A nil callback arrives as an empty function, so the manager can test for it; a wrapper
    // around nil would look callable.
    EXPECT_FALSE(assets.requests[1].callbacks.OnSuccess);
    EXPECT_FALSE(assets.requests[1].callbacks.OnFailure);

    env.DoString("assets:UnloadAsset(accessor)");
    // The accessor Lua held leads back to the same C++ object the manager handed out.
    EXPECT_THAT(assets.unloaded, ElementsAre(r.accessor));
    // The global named table hides Lua's own table library for the rest of this environment, so
    // later chunks here cannot use it. Assigning nil clears the extension's pointer and leaves the
    // C++ table as it was.
    env.DoString("table = assets.AssetTable; assets.AssetTable = nil");
    EXPECT_EQ(extension.AssetTable(), nullptr);
    env.DoString("assets.AssetTable = table");
    // Comparing addresses shows that Lua held a reference to the fixture's table and not a copy.
    EXPECT_EQ(extension.AssetTable(), &table);
    // With the table exports registered after this one, the table gives its bytes for "pb".
    ShellLuaBindings::Register(env);
    EXPECT_EQ(env.DoString("return assets.AssetTable:ToByteArray()").at(0).As<std::string>(),
              table.SerializeAsString());
}

}  // namespace
}  // namespace ShellTest
