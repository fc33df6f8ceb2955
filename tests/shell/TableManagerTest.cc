// Config tables: the fill from built-in table assets, LoadTable merges through an asset manager,
// and every failing load unloads its asset and gives its pooled request back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeAssetManager.h"
#include "kestrel/engine/assets/AssetBundle.h"
#include "kestrel/engine/assets/AssetBundleCreateRequest.h"
#include "kestrel/engine/assets/AssetBundleRequest.h"
#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/asset/IAssetAccessor.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/asset/engine/IAssetManager.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/RefPoolManager.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"
#include "support/ShellTest.h"

namespace
{

namespace Asset = VEX::Kestrel::Core::Asset;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using VEX::Kestrel::Engine::Asset::AssetObjectHandle;
using VEX::Kestrel::Engine::Asset::IAssetManager;

using ShellTest::FakeAccessor;

// Answers LoadAsset from its objects, at once or when the test delivers; a path it lacks fails.
// Without a failure callback it raises, as the asset module does.
class FakeAssetManager : public ShellTest::AssetManagerStub
{
public:
    // When true, the callbacks run inside LoadAsset, before it returns. When false, requests wait
    // in pending until DeliverAll.
    bool immediate = true;
    // Keyed by the full asset path, for example "Assets/Tables/text_conf.bytes".
    std::map<std::string, std::any> objects;
    // Any non-empty text makes LoadAsset throw it before the request is recorded.
    std::string refusal;
    std::vector<std::string> requested;
    // Counts unloads after failed loads as well, so tests can demand one per request.
    int unloads = 0;

    // Holds copies of the callbacks and the context, because a delayed delivery happens after the
    // caller's arguments are gone.
    struct Pending
    {
        // The same accessor that LoadAsset returned, so status changes made on delivery are
        // visible to the requester.
        std::shared_ptr<FakeAccessor> accessor;
        Asset::LoadAssetCallbackSet callbacks;
        std::any context;
    };
    std::vector<Pending> pending;

    // Ends in one of three ways: a refusal throws at once, an immediate request completes before
    // the return, and any other request is queued.
    std::shared_ptr<Asset::IAssetAccessor> LoadAsset(const std::string& assetPath,
                                                     const Asset::LoadAssetCallbackSet& callbackSet,
                                                     std::any context) override
    {
        if (!refusal.empty())
        {
            throw VEX::Kestrel::Core::InvalidOperationException(refusal);
        }
        requested.push_back(assetPath);
        auto accessor = std::make_shared<FakeAccessor>();
        accessor->path = assetPath;
        Pending request{accessor, callbackSet, std::move(context)};
        if (immediate)
        {
            // May throw when the asset is missing and no failure callback was given; the caller
            // then receives no accessor.
            Complete(request);
        }
        else
        {
            pending.push_back(std::move(request));
        }
        return accessor;
    }

    void DeliverAll()
    {
        // The queue is moved out first, so a callback that requests another load appends to
        // pending without disturbing this loop. Such a request waits for the next delivery.
        std::vector<Pending> all = std::move(pending);
        // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
        pending.clear();
        for (Pending& request : all)
        {
            Complete(request);
        }
    }

    void UnloadAsset(const std::shared_ptr<Asset::IAssetAccessor>& assetAccessor) override
    {
        // The cast holds because every accessor this manager hands out is created in LoadAsset as
        // a FakeAccessor.
        static_cast<FakeAccessor*>(assetAccessor.get())->Reset();
        ++unloads;
    }

private:
    // Looks the path up at delivery time, so what counts is the content of objects then and not at
    // the request. OnSuccess is called without a check and must be set.
    void Complete(Pending& request)
    {
        auto object = objects.find(request.accessor->path);
        if (object == objects.end())
        {
            // Set before the callback or the throw, so the failure is already visible on the
            // accessor.
            request.accessor->status = Asset::AssetAccessorStatus::Failure;
            const std::string message = "Cannot find asset '" + request.accessor->path + "'.";
            if (!request.callbacks.OnFailure)
            {
                throw VEX::Kestrel::Core::InvalidOperationException(message);
            }
            request.callbacks.OnFailure(request.accessor, message, request.context);
            return;
        }
        // The object and the Ready status are in place before OnSuccess runs, because that
        // callback is where the asset gets read.
        request.accessor->object = object->second;
        request.accessor->status = Asset::AssetAccessorStatus::Ready;
        request.callbacks.OnSuccess(request.accessor, request.context);
    }
};

// Gives the wire bytes in the vector form that the bundle writer takes.
std::vector<uint8_t> Bytes(const google::protobuf::Message& message)
{
    const std::string wire = message.SerializeAsString();
    return std::vector<uint8_t>(wire.begin(), wire.end());
}

// Builds the file of a text_conf table. Each id is used both as map key and as the row's id field,
// so the two agree.
std::vector<uint8_t> TextFile(const std::map<int32_t, std::string>& rows)
{
    rawdata::text_conf table;
    for (const auto& [id, content] : rows)
    {
        rawdata::text row;
        row.set_id(id);
        row.set_content(content);
        (*table.mutable_texts())[id] = row;
    }
    return Bytes(table);
}

// Does the same for text_basic_conf, whose generated classes share no table type with text_conf.
std::vector<uint8_t> TextBasicFile(const std::map<int32_t, std::string>& rows)
{
    rawdata::text_basic_conf table;
    for (const auto& [id, content] : rows)
    {
        rawdata::text_basic row;
        row.set_id(id);
        row.set_content(content);
        (*table.mutable_text_basics())[id] = row;
    }
    return Bytes(table);
}

// A good row, then a length-delimited field running past the end: a parse into the table itself
// would have replaced row 7 before failing.
std::vector<uint8_t> BadFile()
{
    // The valid part comes first. The added bytes open field 1 with a length of 0x7F, which is
    // 127, but only one byte follows, so parsing fails at the end.
    std::vector<uint8_t> bytes = TextBasicFile({{7, "changed"}});
    bytes.insert(bytes.end(), {0x0A, 0x7F, 0x01});
    return bytes;
}

// Copies id and content into a sorted map, because a protobuf map has no defined iteration order
// and ElementsAre compares in order.
std::map<int32_t, std::string> Texts(const rawdata::text_conf& table)
{
    std::map<int32_t, std::string> rows;
    for (const auto& [id, row] : table.texts())
    {
        rows[id] = row.content();
    }
    return rows;
}

// Supplies what a table manager needs: real text assets, a fake asset manager and a real pool
// manager. Built-in tables go through MakeTables, while tables for LoadTable are put in place with
// Offer.
class TableManagerTest : public ShellTest::ShellFixture
{
protected:
    // Real text assets loaded by the engine, in the given order; one bundle each, so two assets
    // may share a name.
    std::vector<Engine::TextAsset*> MakeTextAssets(
        const std::vector<std::pair<std::string, std::vector<uint8_t>>>& assets)
    {
        std::vector<Engine::TextAsset*> loaded;
        for (const auto& [name, bytes] : assets)
        {
            Engine::AssetBundleWriter writer;
            writer.Add(name, Engine::AssetType::TextAsset, bytes);
            // The counter runs across calls within a test, giving tables1.bundle, tables2.bundle
            // and so on, so no bundle file is overwritten.
            const std::string file = (root() / ("tables" + std::to_string(++m_Bundles) + ".bundle")).string();
            writer.WriteFile(file);
            auto request = Engine::AssetBundle::LoadFromFileAsync(file);
            // The load is asynchronous, so one frame has to pass before the result is read. The
            // asset load below needs the same.
            Frames(1);
            Engine::AssetBundle* bundle = request->assetBundle();
            // Fatal gtest assertions work only in functions returning void, so this records the
            // failure and breaks out with the assets loaded so far.
            EXPECT_NE(bundle, nullptr) << request->error();
            if (bundle == nullptr)
            {
                break;
            }
            auto load = bundle->LoadAssetAsync(name);
            Frames(1);
            // Gives null if the asset is of another type. The null is stored all the same and then
            // reported by the next check.
            loaded.push_back(dynamic_cast<Engine::TextAsset*>(load->asset()));
            EXPECT_NE(loaded.back(), nullptr) << name;
        }
        return loaded;
    }

    // A table manager created the way a scene makes it: settings first, then the creation hook.
    TableManager* MakeTables(const std::vector<Engine::TextAsset*>& builtIn)
    {
        Engine::GameObject* go = Engine::GameObject::Create("Tables");
        // Inactive while the settings are written, so the creation hook does not run on an
        // unfilled asset list.
        go->SetActive(false);
        TableManager* tables = go->AddComponent<TableManager>();
        for (Engine::TextAsset* asset : builtIn)
        {
            tables->m_UnupdateableTableAssets.emplace_back(asset);
        }
        tables->m_AssetRootDir = "Assets/Tables";
        // Activation runs the creation hook, which fills the tables from the assets listed above.
        go->SetActive(true);
        // Handed over after activation, so the built-in fill has to manage without them; they
        // serve later LoadTable calls.
        tables->SetAssetManager(&assets);
        tables->SetRefPoolManager(pools);
        return tables;
    }

    void SetUp() override
    {
        ShellFixture::SetUp();
        // Made once per test, before any table manager, so all managers of a test use the same
        // pools.
        pools = Engine::GameObject::Create("Pools")->AddComponent<VEX::Kestrel::Engine::RefPoolManager>();
        pools->Init();
    }

    // Adds a loadable table file under the manager's root.
    void Offer(const std::string& table, const std::vector<uint8_t>& bytes)
    {
        std::vector<Engine::TextAsset*> made = MakeTextAssets({{table, bytes}});
        // Uses the path the table manager builds from its root directory and the table name. The
        // at(0) call throws if no asset could be loaded.
        assets.objects["Assets/Tables/" + table + ".bytes"] = AssetObjectHandle::Wrap(made.at(0));
    }

    // Gives the single pool in existence, or null if there is none or more than one, so an extra
    // pool shows up as a failure.
    std::shared_ptr<VEX::Kestrel::Core::IBaseRefPool> ClosurePool()
    {
        auto all = pools->Module()->Pools();
        return all.size() == 1 ? all[0] : nullptr;
    }

    // Table managers keep its address, which stays valid because the fixture outlives the test
    // body.
    FakeAssetManager assets;
    VEX::Kestrel::Engine::RefPoolManager* pools = nullptr;

private:
    int m_Bundles = 0;
};

TEST_F(TableManagerTest, TheBuiltInAssetsFillTheThreeRegisteredTables)
{
    rawdata::asset_conf assetTable;
    rawdata::asset row;
    row.set_id(-1);
    row.set_path("Assets/UI/Logo.prefab");
    (*assetTable.mutable_assets())[-1] = row;
    TableManager* tables =
        MakeTables(MakeTextAssets({{"text_conf", TextFile({{1, "Spin"}, {2, ""}})},
                                   {"asset_conf", Bytes(assetTable)},
                                   {"text_basic_conf", TextBasicFile({{1, "basic"}, {3, "Ok"}})}}));

    // Errors of the creation hook are logged as exceptions and do not reach MakeTables, so the log
    // has to be checked.
    EXPECT_TRUE(Entries(Engine::LogType::Exception).empty());
    EXPECT_EQ(tables->GetTable<rawdata::asset_conf>().assets().at(-1).path(), "Assets/UI/Logo.prefab");
    // Row 2 has empty content but still counts as a row.
    EXPECT_THAT(Texts(tables->GetTable<rawdata::text_conf>()),
                ElementsAre(std::pair(1, "Spin"), std::pair(2, "")));
    EXPECT_EQ(tables->GetTable<rawdata::text_basic_conf>().text_basics().size(), 2);
    // Compares addresses: lookup by name and lookup by type must reach the same table and not two
    // copies.
    EXPECT_EQ(&tables->GetTable("text_conf"), &tables->GetTable<rawdata::text_conf>());
    EXPECT_EQ(tables->AssetRootDir(), "Assets/Tables");
    try
    {
        tables->GetTable("machine_conf");
        // Reached only if the lookup did not throw. The try block is used because the exact
        // message is compared as well.
        FAIL() << "machine_conf is not registered";
    }
    catch (const VEX::Kestrel::Core::KeyNotFoundException& e)
    {
        EXPECT_STREQ(e.what(), "The given key 'machine_conf' was not present in the dictionary.");
    }
}

TEST_F(TableManagerTest, AFillErrorStopsTheFillAndKeepsWhatWasMergedBefore)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        std::string error;
    };
    // Each case fails at a different point. A repeated name is found before anything is merged, so
    // even the first text_conf is dropped. The other two fail after text_conf went in, and in the
    // unregistered case text_basic_conf comes too late to be read.
    const std::vector<Case> cases{
        {"duplicate name",
         {{"text_conf", TextFile({{1, "first"}})}, {"text_conf", TextFile({{2, "second"}})}},
         "An item with the same key has already been added. Key: text_conf"},
        {"unregistered table",
         {{"text_conf", TextFile({{1, "first"}})},
          {"machine_conf", {}},
          {"text_basic_conf", TextBasicFile({{5, "x"}})}},
         "The given key 'machine_conf' was not present in the dictionary."},
        {"bad bytes",
         {{"text_conf", TextFile({{1, "first"}})}, {"text_basic_conf", BadFile()}},
         "The file of table 'text_basic_conf' is not a valid rawdata.text_basic_conf message."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases run in one test and share a log, so earlier errors would spoil the count
        // below.
        ClearLog();
        TableManager* tables = MakeTables(MakeTextAssets(c.files));
        std::vector<std::string> errors = Messages(Engine::LogType::Exception);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr(c.error));
        // Only the duplicate name leaves text_conf empty; otherwise its one row stays.
        const bool merged = std::string(c.name) != "duplicate name";
        EXPECT_EQ(tables->GetTable<rawdata::text_conf>().texts().size(), merged ? 1u : 0u);
        // Empty for a different reason each time: not supplied, never reached, or rejected. The
        // last shows that the good row 7 ahead of the bad bytes did not get in.
        EXPECT_TRUE(tables->GetTable<rawdata::text_basic_conf>().text_basics().empty());
    }
}

TEST_F(TableManagerTest, LoadTableMergesRowByRowAndTextManagerSeesItAtOnce)
{
    TableManager* tables =
        MakeTables(MakeTextAssets({{"text_conf", TextFile({{1, "old one"}, {2, "two"}})}}));
    // Created before the load, so the later reads prove that it looks into the live table and
    // keeps no old texts.
    TextManager texts(tables);
    EXPECT_EQ(texts.GetText(1), "old one");

    Offer("text_conf", TextFile({{1, "new one"}, {3, "three"}}));
    std::vector<std::string> reports;
    // Requests complete immediately here, so the reports are filled by the time the call returns.
    // The context must come back with its type intact for the any_cast to succeed.
    tables->LoadTable(
        "text_conf",
        [&reports](const std::string& name, const std::any& context)
        { reports.push_back(name + " " + std::any_cast<std::string>(context)); },
        [&reports](const std::string& name, const std::string& message, const std::any&)
        { reports.push_back("failed " + name + ": " + message); },
        std::string("ctx"));

    EXPECT_THAT(reports, ElementsAre("text_conf ctx"));
    EXPECT_THAT(assets.requested, ElementsAre("Assets/Tables/text_conf.bytes"));
    // A successful load gives its asset back too, once the rows are copied into the table.
    EXPECT_EQ(assets.unloads, 1);
    // Row 1 is replaced, row 2 is kept because the new file lacks it, and row 3 is added.
    EXPECT_THAT(Texts(tables->GetTable<rawdata::text_conf>()),
                ElementsAre(std::pair(1, "new one"), std::pair(2, "two"), std::pair(3, "three")));
    EXPECT_EQ(texts.GetText(1), "new one");
    EXPECT_EQ(texts.GetText(3), "three");
    ASSERT_NE(ClosurePool(), nullptr);
    // Count is the number of idle closures, so 1 means the one used for this load has been
    // returned.
    EXPECT_EQ(ClosurePool()->Count(), 1);
    EXPECT_EQ(ClosurePool()->Capacity(), 16);
}

TEST_F(TableManagerTest, AFailedLoadUnloadsReleasesAndLeavesTheTableAsItWas)
{
    // Its empty bytes are a valid asset, so this load fails only when the table is looked up by
    // name.
    Offer("machine_conf", {});
    Offer("text_basic_conf", BadFile());
    // A game object stands where a text asset is expected, so the load succeeds and the type check
    // fails.
    assets.objects["Assets/Tables/text_conf.bytes"] =
        AssetObjectHandle::Wrap(Engine::GameObject::Create("NotText"));
    struct Case
    {
        const char* name;
        std::string table;
        bool withFailure;
        std::vector<std::string> reports;
        std::string error;
    };
    // The failure callback hears only that the asset could not be loaded. Once the asset has
    // arrived, a problem with the table goes to the error log, even if a callback was given.
    // Without a callback, a missing asset is logged too.
    const std::vector<Case> cases{
        {"missing, with onFailure",
         "activity_conf",
         true,
         {"failed activity_conf: Cannot find asset 'Assets/Tables/activity_conf.bytes'."},
         ""},
        {"missing, without onFailure",
         "activity_conf",
         false,
         {},
         "Cannot load table 'activity_conf': Cannot find asset 'Assets/Tables/activity_conf.bytes'."},
        {"unregistered",
         "machine_conf",
         true,
         {},
         "Loading table 'machine_conf' failed: The given key 'machine_conf' was not present in the "
         "dictionary."},
        {"bad bytes",
         "text_basic_conf",
         true,
         {},
         "Loading table 'text_basic_conf' failed: The file of table 'text_basic_conf' is not a valid "
         "rawdata.text_basic_conf message."},
        {"not a text asset",
         "text_conf",
         true,
         {},
         "Loading table 'text_conf' failed: The asset 'Assets/Tables/text_conf.bytes' is not a text asset."},
    };
    // Row 7 sits in the table that the bad file targets, so a partly applied parse would change
    // its text to "changed".
    TableManager* tables = MakeTables(MakeTextAssets(
        {{"text_conf", TextFile({{1, "kept"}})}, {"text_basic_conf", TextBasicFile({{7, "kept too"}})}}));
    TextManager texts(tables);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearLog();
        assets.unloads = 0;
        std::vector<std::string> reports;
        // Stays empty unless the case asks for a callback, which is how the case without onFailure
        // is made.
        TableManager::OnLoadTableFailure onFailure;
        if (c.withFailure)
        {
            onFailure = [&reports](const std::string& name, const std::string& message, const std::any&)
            { reports.push_back("failed " + name + ": " + message); };
        }
        tables->LoadTable(c.table,
                          [&reports](const std::string& name, const std::any&)
                          { reports.push_back("loaded " + name); },
                          onFailure, {});
        EXPECT_EQ(reports, c.reports);
        // Holds for the missing asset as well: the accessor is unloaded even though it never held
        // an object.
        EXPECT_EQ(assets.unloads, 1);
        // Stays at 1 over all cases, so each load returns its closure and the next one reuses it.
        EXPECT_EQ(ClosurePool()->Count(), 1);
        std::vector<std::string> errors = Messages(Engine::LogType::Error);
        if (c.error.empty())
        {
            EXPECT_TRUE(errors.empty());
        }
        else
        {
            EXPECT_THAT(errors, ElementsAre(c.error));
        }
        EXPECT_EQ(texts.GetText(1), "kept");
        EXPECT_EQ(texts.GetText(7), "kept too");
    }
}

TEST_F(TableManagerTest, ErrorsOfTheCallersCallbacksAreLoggedAfterTheCleanUp)
{
    // With no built-in assets the registered tables exist but are empty.
    TableManager* tables = MakeTables({});
    Offer("text_conf", TextFile({{1, "one"}}));
    tables->LoadTable("text_conf",
                      [](const std::string&, const std::any&) { throw std::runtime_error("success broke"); },
                      nullptr, {});
    // This table was never offered, so the load takes the failure path and the throwing callback
    // runs.
    tables->LoadTable("asset_conf", nullptr,
                      [](const std::string&, const std::string&, const std::any&)
                      { throw std::runtime_error("failure broke"); },
                      {});
    // Neither exception leaves LoadTable, and the wording tells which of the two callbacks threw.
    EXPECT_THAT(Messages(Engine::LogType::Error),
                ElementsAre("Loading table 'text_conf' failed: success broke",
                            "The failure callback of table 'asset_conf' failed: failure broke"));
    EXPECT_EQ(assets.unloads, 2);
    EXPECT_EQ(ClosurePool()->Count(), 1);
    // The rows are merged before the success callback runs, so its exception does not take them
    // back.
    EXPECT_EQ(tables->GetTable<rawdata::text_conf>().texts().size(), 1u);
}

TEST_F(TableManagerTest, SeventeenRequestsInFlightAreAllServedAndSixteenClosuresStayIdle)
{
    TableManager* tables = MakeTables({});
    Offer("text_conf", TextFile({{1, "one"}}));
    // Keeps all requests open at once, so no closure can be reused between them.
    assets.immediate = false;
    int served = 0;
    for (int i = 0; i < 17; ++i)
    {
        tables->LoadTable("text_conf", [&served](const std::string&, const std::any&) { ++served; }, nullptr,
                          {});
    }
    // All 17 closures are in use, so none is idle.
    EXPECT_EQ(ClosurePool()->Count(), 0);
    assets.DeliverAll();
    EXPECT_EQ(served, 17);
    EXPECT_EQ(assets.unloads, 17);
    // All 17 come back, but the pool keeps at most its capacity of 16 and lets the last one go.
    EXPECT_EQ(ClosurePool()->Count(), 16);
}

TEST_F(TableManagerTest, ARefusedLoadGivesItsClosureBackAndRaises)
{
    TableManager* tables = MakeTables({});
    assets.refusal = "Update checking not successfully done.";
    // The refusal is thrown straight out of the asset manager's LoadAsset, so no callback gets a
    // chance to release the closure.
    EXPECT_THROW(tables->LoadTable("text_conf", nullptr, nullptr, {}),
                 VEX::Kestrel::Core::InvalidOperationException);
    EXPECT_EQ(ClosurePool()->Count(), 1);

    // Without an asset manager the call raises the same exception type.
    tables->SetAssetManager(nullptr);
    EXPECT_THROW(tables->LoadTable("text_conf", nullptr, nullptr, {}),
                 VEX::Kestrel::Core::InvalidOperationException);
}

TEST_F(TableManagerTest, AReportAfterTheManagerIsDestroyedIsDroppedWithAWarning)
{
    TableManager* tables = MakeTables({});
    Offer("text_conf", TextFile({{1, "one"}}));
    assets.immediate = false;
    int served = 0;
    tables->LoadTable("text_conf", [&served](const std::string&, const std::any&) { ++served; }, nullptr, {});
    // Destroys the manager while its request is still queued, so the callback must not touch it.
    // The tables pointer is not used after this.
    Engine::Object::DestroyImmediate(tables->gameObject());
    assets.DeliverAll();
    // The caller's callback is skipped as well; the warning below is the only trace of the
    // arrival.
    EXPECT_EQ(served, 0);
    EXPECT_EQ(Messages(Engine::LogType::Warning),
              std::vector<std::string>{"Table 'text_conf' arrived after its table manager was destroyed."});
}

TEST_F(TableManagerTest, ATableManagerMadeAgainSharesTheClosurePool)
{
    Offer("text_conf", TextFile({{1, "one"}}));
    // This first manager stays alive, so two managers exist side by side from the next line on.
    MakeTables({})->LoadTable("text_conf", nullptr, nullptr, {});
    TableManager* again = MakeTables({});
    again->LoadTable("text_conf", nullptr, nullptr, {});
    EXPECT_EQ(again->GetTable<rawdata::text_conf>().texts().at(1).content(), "one");
    // Were there a pool for each manager, ClosurePool would find two and return null. One idle
    // closure also means the second load reused the first one's.
    EXPECT_EQ(ClosurePool()->Count(), 1);
    EXPECT_EQ(ClosurePool()->Capacity(), 16);
}

TEST_F(TableManagerTest, LuaCallbacksGetTheNameAndTheirContext)
{
    TableManager* tables = MakeTables({});
    Offer("text_conf", TextFile({{1, "one"}}));
    Script::LuaEnv env;
    env.DoString(R"(
        log = {}
        function ok(name, ctx) log[#log + 1] = name .. ":" .. ctx.tag end
        function bad(name, message, ctx) log[#log + 1] = name .. "!" .. message .. ":" .. ctx.tag end
        ctx = { tag = "t" }
    )");
    // Taken out as handles, so the calls below use the overload with Lua callbacks.
    const auto ok = env.GetGlobal<Script::LuaFunction>("ok");
    const auto bad = env.GetGlobal<Script::LuaFunction>("bad");
    const auto ctx = env.GetGlobal<Script::LuaValue>("ctx");
    // The context goes back to Lua as the same table, which lets the callbacks read ctx.tag.
    tables->LoadTable("text_conf", ok, bad, ctx);
    // No such asset was offered, so this one ends in the second function, with the message between
    // name and context.
    tables->LoadTable("asset_conf", ok, bad, ctx);
    // Empty functions count as no callbacks: the load still succeeds and adds nothing to the log
    // table.
    tables->LoadTable("text_conf", Script::LuaFunction(), Script::LuaFunction(), Script::LuaValue());
    env.DoString(R"(result = table.concat(log, "|"))");
    EXPECT_EQ(env.GetGlobal<std::string>("result"),
              "text_conf:t|asset_conf!Cannot find asset 'Assets/Tables/asset_conf.bytes'.:t");
    // Calling an empty function would have ended up here as an error.
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

}  // namespace
