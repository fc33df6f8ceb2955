// The Lua host with a real VM over in-memory script assets: the script list, progress and failure,
// deciphering, require mapping, SafeDoString, the game's start and the engine events, the updater,
// dispose, reload and restart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/engine/device/KeyCode.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/shell/LuaUpdater.h"
#include "support/FakeScriptAssets.h"
#include "support/ShellTest.h"

using ShellTest::FakeScriptAssets;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace ShellTest
{

// Lets Lua reach the host in the tests that need it.
struct HostHooks
{
    // Each hook looks the host up when it is called and keeps no state. Lua calls them while the
    // host is still inside a call into that same VM.
    static void Restart() { LuaManager::Instance()->Restart(); }
    static void Dispose() { LuaManager::Instance()->Dispose(); }
    static void DestroyUpdater()
    {
        // Immediate destruction is the point: the component goes while its own Update is still
        // running, not at the end of the frame.
        Engine::Object::DestroyImmediate(LuaManager::Instance()->GetComponent<LuaUpdater>());
    }
};

}  // namespace ShellTest

namespace
{

// Scripts record what ran in the global table `trace`.
constexpr const char* kCommonMain =
    "trace = trace or {}\n"
    "commonRuns = (commonRuns or 0) + 1\n"
    "trace[#trace + 1] = 'common'\n";

// The event functions append to trace, which Common.Main creates, so that module must have run
// before they are called. The exit handler is a plain global, while the others live in the
// GameMain table.
constexpr const char* kGameMain =
    "GameMain = {}\n"
    "function GameMain.Start() trace[#trace + 1] = 'start' end\n"
    "function GameMain.OnApplicationFocus(v) trace[#trace + 1] = 'focus:' .. tostring(v) end\n"
    "function GameMain.OnApplicationPause(v) trace[#trace + 1] = 'pause:' .. tostring(v) end\n"
    "function GameMain.OnApplicationQuit() trace[#trace + 1] = 'quit' end\n"
    "function CTL_KeyBoardExit() trace[#trace + 1] = 'exit' end\n"
    "return GameMain\n";

// Collects what the three callbacks of a load report. The callbacks hold it by reference, so it
// must live until the last delivery.
struct Outcome
{
    // Pairs of files done and files in total, in the order reported.
    std::vector<std::pair<int, int>> progress;
    int successes = 0;
    std::vector<std::string> failures;
};

// The host is reached through its singleton and gets its scripts from a fake source in memory. The
// usual path is Load for the list and its files, OnInit to run Common.Main, and StartGame for
// GameMain; tests stop at the stage they examine.
class LuaManagerTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        assets = std::make_shared<FakeScriptAssets>();
        manager = LuaManager::Instance();
        manager->SetScriptAssetSource(assets);
        // The provider counts its calls so that a test can tell how often a key is fetched.
        manager->SetScriptKeyProvider(
            [this]
            {
                ++keyCalls;
                return ShellTest::TestKey();
            });
    }

    void Load(const std::string& listName, Outcome& outcome)
    {
        manager->LoadLuaScripts(
            listName, [&outcome] { ++outcome.successes; },
            [&outcome](int done, int total) { outcome.progress.emplace_back(done, total); },
            [&outcome](const std::string& message) { outcome.failures.push_back(message); });
    }

    // A deployment of Common.Main and GameMain (plus extra list lines), loaded, with Common.Main run.
    void LoadGame(const std::string& commonMain = kCommonMain, const std::string& extraLines = "")
    {
        assets->SetModule("Common.Main", commonMain);
        assets->SetModule("GameMain", kGameMain);
        // extraLines is appended as it stands, so each added entry has to bring its own line end.
        assets->SetList("list.txt", FakeScriptAssets::ModulePath("Common/Main") + "\n" +
                                        FakeScriptAssets::ModulePath("GameMain") + "\n" + extraLines);
        Load("list.txt", outcome);
        // A failed assertion returns from this helper before OnInit and shows the first failure
        // message, if there is one.
        ASSERT_EQ(outcome.successes, 1) << (outcome.failures.empty() ? "" : outcome.failures[0]);
        manager->OnInit();
    }

    // The same, then the game started.
    void BootGame(const std::string& commonMain = kCommonMain, const std::string& extraLines = "")
    {
        LoadGame(commonMain, extraLines);
        // Requires GameMain and then calls GameMain.Start(), as the log lines in
        // AFailingStartStillStartsTheGame show.
        manager->StartGame();
    }

    // The first result of text, run in the host's VM, as text.
    std::string Eval(const std::string& text)
    {
        // Unlike SafeDoString this lets a Lua error out as an exception. It reads luaEnv at each
        // call, so after a restart it runs in the new VM.
        return manager->luaEnv->DoString(text).at(0).As<std::string>();
    }
    std::string Trace() { return Eval("return table.concat(trace or {}, ',')"); }

    std::vector<std::string> ErrorsStartingWith(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& m : Messages(Engine::LogType::Error))
        {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            if (m.rfind(prefix, 0) == 0)
            {
                found.push_back(m);
            }
        }
        return found;
    }

    std::shared_ptr<FakeScriptAssets> assets;
    LuaManager* manager = nullptr;
    Outcome outcome;
    int keyCalls = 0;
};

// --- the script list

struct ListCase
{
    const char* name;
    std::string text;
    // The asset paths expected to be requested after the list, in this order.
    std::vector<std::string> entries;
};

// Line feeds, carriage returns and pairs of both end a line, and a leading byte-order mark is
// dropped. In "A\r\nB\r\n\r\nC" the third line is empty, so C is not requested.
TEST_F(LuaManagerTest, TheListEndsAtTheFirstEmptyLine)
{
    // In the byte-order mark case the literal is split before A, because A is a hex digit and
    // would otherwise become part of the last escape.
    const std::vector<ListCase> cases{
        {"plain", "A\nB\nC", {"A", "B", "C"}},
        {"final newline", "A\nB\n", {"A", "B"}},
        {"second line empty", "A\n\nB\nC", {"A"}},
        {"crlf", "A\r\nB\r\n\r\nC", {"A", "B"}},
        {"cr", "A\rB", {"A", "B"}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "A\nB",
         {"A", "B"}},
        {"empty", "", {}},
        {"first line empty", "\nA", {}},
    };
    for (const ListCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The source keeps adding to this record, so it is emptied to make the list the first
        // request of each case.
        assets->requested.clear();
        // All three scripts exist in every case, so reading too far shows up as an extra request
        // and not as a load failure.
        for (const char* path : {"A", "B", "C"})
        {
            assets->SetScript(path, "return 1");
        }
        assets->SetList("list.txt", c.text);
        Outcome result;
        Load("list.txt", result);
        // Guards front() and begin() + 1 below.
        ASSERT_FALSE(assets->requested.empty());
        EXPECT_EQ(assets->requested.front(), "Assets/LuaScripts/list.txt");
        EXPECT_EQ(std::vector<std::string>(assets->requested.begin() + 1, assets->requested.end()),
                  c.entries);
        // An empty list succeeds at once, without progress.
        EXPECT_EQ(result.successes, 1);
        // One progress report for each listed file, so none for an empty list.
        EXPECT_EQ(result.progress.size(), c.entries.size());
        EXPECT_TRUE(result.failures.empty());
    }
}

// Runs all six orders in which three files can arrive and expects the same reports each time.
TEST_F(LuaManagerTest, ProgressCountsArrivalsBeforeEachFileInAnyOrder)
{
    std::vector<std::string> paths{"Assets/LuaScripts/a.lua.bytes", "Assets/LuaScripts/b.lua.bytes",
                                   "Assets/LuaScripts/c.lua.bytes"};
    for (const std::string& path : paths)
    {
        assets->SetScript(path, "return 1");
    }
    assets->SetList("list.txt", paths[0] + "\n" + paths[1] + "\n" + paths[2]);
    // Requests now wait until Deliver names them, which lets the test choose the order.
    assets->immediate = false;
    std::vector<std::string> order = paths;
    // next_permutation visits every order only when it starts from the sorted one.
    std::sort(order.begin(), order.end());
    do
    {
        SCOPED_TRACE(order[0] + " " + order[1] + " " + order[2]);
        Outcome result;
        Load("list.txt", result);
        // The script requests are made once the list has arrived, so it has to be delivered first.
        assets->Deliver("Assets/LuaScripts/list.txt");
        for (size_t i = 0; i < order.size(); ++i)
        {
            // Success must not come before the last file, so it is checked ahead of every
            // delivery.
            EXPECT_EQ(result.successes, 0);
            assets->Deliver(order[i]);
        }
        // Each report gives the count before the arriving file is added, so (3, 3) does not occur;
        // success marks the end.
        EXPECT_THAT(result.progress, ElementsAre(std::pair(0, 3), std::pair(1, 3), std::pair(2, 3)));
        EXPECT_EQ(result.successes, 1);
    } while (std::next_permutation(order.begin(), order.end()));
}

// A failing file does not stop the others: the four good ones are kept and can be required, but
// success is not reported.
TEST_F(LuaManagerTest, OneFailingScriptOfFiveReportsOnceAndTheOthersAreHeld)
{
    std::string list;
    for (int i = 1; i <= 5; ++i)
    {
        const std::string module = "m" + std::to_string(i);
        // Each module appends its own name to a global, so the final text shows which ones ran and
        // in what order.
        assets->SetModule(module, "loaded = (loaded or '') .. '" + module + "'\nreturn '" + module + "'");
        list += FakeScriptAssets::ModulePath(module) + "\n";
    }
    assets->failures[FakeScriptAssets::ModulePath("m3")] = "bundle of m3 is broken";
    assets->SetList("list.txt", list);
    Load("list.txt", outcome);
    EXPECT_THAT(outcome.failures, ElementsAre("bundle of m3 is broken"));
    EXPECT_EQ(outcome.successes, 0);
    // One report for each file that arrived; the failing one gives none.
    EXPECT_EQ(outcome.progress.size(), 4u);

    for (const char* module : {"m1", "m2", "m4", "m5"})
    {
        manager->LoadScript(module);
    }
    EXPECT_EQ(Eval("return loaded"), "m1m2m4m5");
    EXPECT_TRUE(ErrorsStartingWith("Lua exception : ").empty());
    // Nothing is held for m3, so the require fails and the error is logged, not thrown.
    manager->LoadScript("m3");
    EXPECT_EQ(ErrorsStartingWith("Lua exception : scriptContent = require('m3')").size(), 1u);
}

TEST_F(LuaManagerTest, AMissingListReachesOnFailure)
{
    Load("missing.txt", outcome);
    EXPECT_THAT(outcome.failures, ElementsAre("Cannot find asset 'Assets/LuaScripts/missing.txt'."));
    EXPECT_EQ(outcome.successes, 0);
}

// The repeated path counts as two files in the progress, and the second arrival causes one
// warning. The load still succeeds.
TEST_F(LuaManagerTest, AnEntryAlreadyHeldIsReplacedWithAWarning)
{
    const std::string path = FakeScriptAssets::ModulePath("dup");
    assets->SetScript(path, "return 'second'");
    assets->SetList("list.txt", path + "\n" + path);
    Load("list.txt", outcome);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_THAT(outcome.progress, ElementsAre(std::pair(0, 2), std::pair(1, 2)));
    const auto warnings = Messages(Engine::LogType::Warning);
    // Fatal on a mismatch, because the next check reads warnings[0].
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("'" + path + "' is already held"));
    EXPECT_EQ(Eval("return require('dup')"), "second");
}

// Two loads overlap and their files arrive interleaved. A counter shared between them would finish
// y too late or x too early.
TEST_F(LuaManagerTest, LoadsInFlightTogetherKeepTheirOwnCounts)
{
    for (const char* module : {"x1", "x2", "y1"})
    {
        assets->SetModule(module, "return 1");
    }
    assets->SetList("x.txt", FakeScriptAssets::ModulePath("x1") + "\n" + FakeScriptAssets::ModulePath("x2"));
    assets->SetList("y.txt", FakeScriptAssets::ModulePath("y1"));
    assets->immediate = false;
    Outcome x;
    Outcome y;
    Load("x.txt", x);
    Load("y.txt", y);
    assets->Deliver("Assets/LuaScripts/x.txt");
    assets->Deliver("Assets/LuaScripts/y.txt");
    assets->Deliver(FakeScriptAssets::ModulePath("x1"));
    assets->Deliver(FakeScriptAssets::ModulePath("y1"));
    EXPECT_EQ(x.successes, 0);
    // y is complete with its only file, while x has one of two.
    EXPECT_EQ(y.successes, 1);
    assets->Deliver(FakeScriptAssets::ModulePath("x2"));
    EXPECT_EQ(x.successes, 1);
    EXPECT_THAT(x.progress, ElementsAre(std::pair(0, 2), std::pair(1, 2)));
    EXPECT_THAT(y.progress, ElementsAre(std::pair(0, 1)));
}

// The refusal is an exception to the caller at once, not a report through the failure callback.
TEST_F(LuaManagerTest, WithoutAnAssetSourceLoadingIsRefused)
{
    manager->SetScriptAssetSource(nullptr);
    EXPECT_THROW(Load("list.txt", outcome), VEX::Kestrel::Core::InvalidOperationException);
}

// --- deciphering

TEST_F(LuaManagerTest, EachScriptIsDecipheredOnceWithAFreshKey)
{
    assets->SetModule("enc", "return 'plain text back'");
    assets->SetModule("other", "return 2");
    assets->SetList("list.txt",
                    FakeScriptAssets::ModulePath("enc") + "\n" + FakeScriptAssets::ModulePath("other"));
    Load("list.txt", outcome);
    EXPECT_EQ(outcome.successes, 1);
    // Two scripts mean two calls: the key is not kept from one file to the next, and reading the
    // list asks for none.
    EXPECT_EQ(keyCalls, 2);
    EXPECT_EQ(Eval("return require('enc')"), "plain text back");
}

// The failure goes to the load's own callback, even when the provider throws. The message names
// the script first and then the cause.
TEST_F(LuaManagerTest, AMissingOrMalformedKeyFailsTheFile)
{
    struct Case
    {
        const char* name;
        LuaManager::KeyProvider provider;
        const char* message;
    };
    // The short key has 30 bytes, one fewer than required. The third provider throws, and its own
    // text has to appear in the report.
    const std::vector<Case> cases{
        {"no provider", nullptr, "The script key provider is not set."},
        {"short key", [] { return std::vector<uint8_t>(30, 1); }, "The script key is not 31 bytes long."},
        {"provider fails", []() -> std::vector<uint8_t> { throw std::runtime_error("key store locked"); },
         "key store locked"},
    };
    assets->SetModule("enc", "return 1");
    assets->SetList("list.txt", FakeScriptAssets::ModulePath("enc"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Replacing the provider is enough for each case, because the key is fetched anew when the
        // file arrives.
        manager->SetScriptKeyProvider(c.provider);
        Outcome result;
        Load("list.txt", result);
        ASSERT_EQ(result.failures.size(), 1u);
        EXPECT_THAT(result.failures[0],
                    StartsWith("Cannot decipher the script '" + FakeScriptAssets::ModulePath("enc")));
        EXPECT_THAT(result.failures[0], HasSubstr(c.message));
        EXPECT_EQ(result.successes, 0);
    }
}

// --- require

TEST_F(LuaManagerTest, DottedAndSlashedNamesMapToOneAsset)
{
    assets->SetScript("Assets/LuaScripts/a/b.lua.bytes", "return debug.getinfo(1, 'S').source");
    assets->SetList("list.txt", "Assets/LuaScripts/a/b.lua.bytes");
    // The file is loaded again for each spelling, because a held script is handed out once. The
    // two spellings are separate keys in package.loaded, so the second require cannot be answered
    // from the cache.
    for (const char* module : {"a.b", "a/b"})
    {
        SCOPED_TRACE(module);
        Outcome result;
        Load("list.txt", result);
        ASSERT_EQ(result.successes, 1);
        // The chunk returns its own source name. Lua marks file names with a leading @, and the
        // root folder and the .bytes ending are left out.
        EXPECT_EQ(Eval(std::string("return require('") + module + "')"), "@a/b.lua");
    }
}

// The first require takes the script's text out of the host; after that only package.loaded can
// answer.
TEST_F(LuaManagerTest, EachFileIsHandedOutOnceAndTheModuleCacheAnswersAgain)
{
    BootGame();
    EXPECT_EQ(Eval("return tostring(commonRuns)"), "1");
    // Answered from package.loaded, so the module body does not run again and the counter stays at
    // 1.
    manager->LoadScript("Common.Main");
    EXPECT_EQ(Eval("return tostring(commonRuns)"), "1");
    EXPECT_TRUE(ErrorsStartingWith("Lua exception : ").empty());

    // Without the cache entry the file is no longer held, and only the host's searchers remain.
    manager->SafeDoString("package.loaded['Common.Main'] = nil");
    manager->LoadScript("Common.Main");
    // With the cache entry gone and the text already handed out, the same call fails with a logged
    // error.
    ASSERT_EQ(ErrorsStartingWith("Lua exception : scriptContent = require('Common.Main')").size(), 1u);
    EXPECT_THAT(ErrorsStartingWith("Lua exception : ")[0], HasSubstr("module 'Common.Main' not found"));
}

// A real file is placed where package.path points. A stock Lua file searcher would find it, so the
// error shows that the host does not use one.
TEST_F(LuaManagerTest, ScriptsComeOnlyFromTheDeploymentAndTheBuiltInModules)
{
    const std::filesystem::path folder = root() / "lua";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // require looks for it.
    std::ofstream(folder / "ondisk.lua") << "return 'from disk'";
    manager->SafeDoString("package.path = '" + (folder / "?.lua").string() + "'\npackage.cpath = '" +
                          (folder / "?.so").string() + "'\nrequire('ondisk')");
    ASSERT_EQ(ErrorsStartingWith("Lua exception : ").size(), 1u);
    EXPECT_THAT(ErrorsStartingWith("Lua exception : ")[0], HasSubstr("module 'ondisk' not found"));
    // These two come with the VM and need no entry in a script list.
    EXPECT_EQ(Eval("return type(require('pb').encode) .. type(require('rapidjson').decode)"),
              "functionfunction");
}

// --- SafeDoString

TEST_F(LuaManagerTest, SafeDoStringLogsTheErrorAndGoesOn)
{
    struct Case
    {
        const char* script;
        const char* message;
    };
    const std::vector<Case> cases{
        {"error('boom')", "[string \"chunk\"]:1: boom"},
        {"local x = = 1", "[string \"chunk\"]:1: unexpected symbol near '='"},
        {"undefinedFunction()", "attempt to call a nil value (global 'undefinedFunction')"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        ClearLog();
        manager->SafeDoString(c.script);
        const auto errors = Messages(Engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The line begins with the whole script text, then a line break and a space, and only then
        // Lua's message.
        EXPECT_THAT(errors[0],
                    StartsWith(std::string("Lua exception : scriptContent = ") + c.script + "\n "));
        EXPECT_THAT(errors[0], HasSubstr(c.message));
    }
    // A Lua error's traceback and the host's stack follow the message.
    EXPECT_THAT(Messages(Engine::LogType::Error)[0], HasSubstr("stack traceback:"));
    // The log still holds the last case, since it is cleared only at the start of a pass.
    EXPECT_THAT(Messages(Engine::LogType::Error)[0], HasSubstr("\n  at "));

    // The same VM goes on working after three failures.
    manager->SafeDoString("afterwards = 'fine'");
    Frames(1);
    EXPECT_EQ(Eval("return afterwards"), "fine");
}

// After Dispose the entry points return without running or logging anything. The script passed
// here would log an error if it ran.
TEST_F(LuaManagerTest, WithoutAVmNothingRuns)
{
    manager->Dispose();
    EXPECT_EQ(manager->luaEnv, nullptr);
    manager->SafeDoString("error('never')");
    manager->OnInit();
    manager->StartGame();
    manager->StartHotfix(false);
    manager->ReloadScript("Common.Main");
    // StartGame without a VM does not count as a start.
    EXPECT_FALSE(manager->HasGameStart());
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

// --- the game's start and the engine events

TEST_F(LuaManagerTest, StartGameRunsGameMainAfterCommonMain)
{
    EXPECT_FALSE(manager->HasGameStart());
    BootGame();
    EXPECT_TRUE(manager->HasGameStart());
    EXPECT_EQ(Trace(), "common,start");
}

// The list leaves GameMain out, so both its require and the call of GameMain.Start() fail, each
// with its own log line. The started flag is set regardless.
TEST_F(LuaManagerTest, AFailingStartStillStartsTheGame)
{
    assets->SetModule("Common.Main", kCommonMain);
    assets->SetList("list.txt", FakeScriptAssets::ModulePath("Common/Main"));
    Load("list.txt", outcome);
    manager->OnInit();
    manager->StartGame();
    EXPECT_TRUE(manager->HasGameStart());
    EXPECT_EQ(ErrorsStartingWith("Lua exception : scriptContent = require('GameMain')").size(), 1u);
    EXPECT_EQ(ErrorsStartingWith("Lua exception : scriptContent = GameMain.Start()").size(), 1u);
}

TEST_F(LuaManagerTest, EscapeReachesLuaOnlyAfterTheStartOncePerPress)
{
    // Common.Main has run, but StartGame is left for later so that the state before it can be
    // tested.
    LoadGame();
    // GameMain's functions exist, but the game has not started.
    manager->LoadScript("GameMain");
    // A press and a release, each followed by a frame so that the host sees both.
    player().PressKey(Engine::KeyCode::Escape);
    Frames(1);
    player().ReleaseKey(Engine::KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(Trace(), "common");

    manager->StartGame();
    player().PressKey(Engine::KeyCode::Escape);
    // The key stays down for three frames but gives one exit call.
    Frames(3);
    player().ReleaseKey(Engine::KeyCode::Escape);
    Frames(1);
    // The second press counts because the key was released in between, which makes two exits in
    // all.
    player().PressKey(Engine::KeyCode::Escape);
    Frames(1);
    EXPECT_EQ(Trace(), "common,start,exit,exit");
}

TEST_F(LuaManagerTest, FocusPauseAndQuitReachLuaOnlyAfterTheStart)
{
    LoadGame();
    // GameMain's functions exist, but the game has not started.
    manager->LoadScript("GameMain");
    Frames(1);
    // The same five events are sent before and after the start, so only the started state can
    // explain the difference.
    auto sendAll = [this]
    {
        player().SendApplicationFocus(false);
        player().SendApplicationFocus(true);
        player().SendApplicationPause(true);
        player().SendApplicationPause(false);
        player().SendApplicationQuit();
    };
    sendAll();
    // None of the five was passed on or saved for later.
    EXPECT_EQ(Trace(), "common");

    manager->StartGame();
    sendAll();
    EXPECT_EQ(Trace(), "common,start,focus:false,focus:true,pause:true,pause:false,quit");
}

// --- the updater

constexpr const char* kCommonMainWithUpdates =
    "trace = {}\n"
    "function Update(dt, udt) trace[#trace + 1] = string.format('u%.2f/%.2f', dt, udt) end\n"
    "function LateUpdate() trace[#trace + 1] = 'l' end\n"
    "function FixedUpdate(fdt) trace[#trace + 1] = string.format('f%.2f', fdt) end\n";

// One frame must call the fixed update first, then the update, then the late update.
TEST_F(LuaManagerTest, TheUpdaterCallsTheThreeGlobalsInTheirPhases)
{
    BootGame(kCommonMainWithUpdates);
    // Drops what was recorded during the boot. The empty text is returned because Eval needs one
    // result.
    Eval("trace = {} return ''");
    // The fixed step equals the frame time used below, so the frame holds exactly one fixed
    // update.
    Engine::Time::SetFixedDeltaTime(0.02f);
    Frames(1, 0.02f);
    EXPECT_EQ(Trace(), "f0.02,u0.02/0.02,l");
}

// The globals are looked up once during OnInit and kept as delegates in the updater, not looked up
// each frame.
TEST_F(LuaManagerTest, WithoutUpdateGlobalsTheUpdaterStaysUnbound)
{
    BootGame();
    LuaUpdater* updater = manager->GetComponent<LuaUpdater>();
    ASSERT_NE(updater, nullptr);
    // An unset delegate tests as false.
    EXPECT_FALSE(updater->luaUpdate);
    EXPECT_FALSE(updater->luaLateUpdate);
    EXPECT_FALSE(updater->luaFixedUpdate);
    // Defined later: not seen until the next OnInit.
    manager->SafeDoString("function Update() trace[#trace + 1] = 'late' end");
    Frames(2);
    // The Update defined after OnInit did not run in either frame.
    EXPECT_EQ(Trace(), "common,start");
}

// An error in a callback is logged with its own prefix and does not unbind it, so the next frame
// calls it again.
TEST_F(LuaManagerTest, AFailingUpdateIsLoggedEveryFrameAndStaysBound)
{
    BootGame(std::string(kCommonMain) +
             "function Update() error('update broke') end\n"
             "function LateUpdate() error('late broke') end\n"
             "function FixedUpdate() error('fixed broke') end\n");
    Engine::Time::SetFixedDeltaTime(0.02f);
    // Each frame is one fixed step long, so each of the three functions fails twice.
    Frames(2, 0.02f);
    for (const char* prefix : {"luaUpdate err : ", "luaLateUpdate err : ", "luaFixedUpdate err : "})
    {
        SCOPED_TRACE(prefix);
        const auto errors = ErrorsStartingWith(prefix);
        ASSERT_EQ(errors.size(), 2u);
        // The traceback follows the Lua message directly on the next line.
        EXPECT_THAT(errors[0], HasSubstr("broke\nstack traceback:"));
    }
}

// A global of the wrong type costs one log line during OnInit and counts as absent afterwards.
TEST_F(LuaManagerTest, AGlobalThatIsNotAFunctionIsLoggedAndLeftUnbound)
{
    BootGame(std::string(kCommonMain) + "Update = 5\n");
    EXPECT_THAT(ErrorsStartingWith("[LuaUpdater Restart] The global 'Update' is not a function"),
                ::testing::SizeIs(1));
    EXPECT_FALSE(manager->GetComponent<LuaUpdater>()->luaUpdate);
}

// --- dispose, reload and restart

TEST_F(LuaManagerTest, DisposeTwice)
{
    BootGame(kCommonMainWithUpdates);
    LuaUpdater* updater = manager->GetComponent<LuaUpdater>();
    // Establishes that Update was bound, so that the same check after Dispose proves a release.
    ASSERT_TRUE(updater->luaUpdate);
    manager->Dispose();
    EXPECT_EQ(manager->luaEnv, nullptr);
    EXPECT_FALSE(manager->HasGameStart());
    // The updater must let go of its Lua functions, since they belong to the VM that is closed.
    EXPECT_FALSE(updater->luaUpdate);
    std::string name = "Common.Main";
    // The loader answers with an empty optional and does not throw.
    EXPECT_FALSE(manager->CustomLoader(name).has_value());

    // Repeating the call changes nothing, and the key press and frames below find nothing to call.
    manager->Dispose();
    EXPECT_EQ(manager->luaEnv, nullptr);
    EXPECT_FALSE(manager->HasGameStart());
    player().PressKey(Engine::KeyCode::Escape);
    Frames(2);
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

// A file that was requested before Dispose belongs to a load that no longer exists, even though a
// new VM is running when it arrives.
TEST_F(LuaManagerTest, FilesArrivingAfterDisposeAreDroppedAndNoCallbackRuns)
{
    assets->SetModule("late", "return 'late'");
    assets->SetList("list.txt", FakeScriptAssets::ModulePath("late"));
    assets->immediate = false;
    Load("list.txt", outcome);
    // Delivering the list makes the host request the script, which is then the one still under
    // way.
    assets->Deliver("Assets/LuaScripts/list.txt");
    manager->Dispose();
    manager->InitLuaEnv();
    assets->DeliverAll();
    EXPECT_EQ(outcome.successes, 0);
    EXPECT_TRUE(outcome.progress.empty());
    manager->LoadScript("late");
    // The late text was not stored for the new VM either, so requiring the module fails.
    EXPECT_EQ(ErrorsStartingWith("Lua exception : scriptContent = require('late')").size(), 1u);
}

// Common.Main was handed out during the boot, so reloading it means fetching its list again. The
// VM is kept, which is why the counter goes on to 2.
TEST_F(LuaManagerTest, ReloadScriptLoadsTheListsAgainAndRunsTheModuleAnew)
{
    BootGame();
    manager->ReloadScript("Common.Main");
    EXPECT_EQ(Eval("return tostring(commonRuns)"), "2");
    EXPECT_TRUE(ErrorsStartingWith("Lua exception : ").empty());
    // The list was loaded a second time to get the file back.
    EXPECT_EQ(std::count(assets->requested.begin(), assets->requested.end(), "Assets/LuaScripts/list.txt"),
              2);
}

// The cached module is removed before the lists are fetched, so when the fetch fails the module
// stays out of package.loaded.
TEST_F(LuaManagerTest, ReloadScriptAfterAFailingListLeavesTheModuleUnloaded)
{
    BootGame();
    // Set after the boot, so the first load succeeds and only the one made by the reload fails.
    assets->failures[FakeScriptAssets::ModulePath("Common/Main")] = "gone";
    manager->ReloadScript("Common.Main");
    EXPECT_EQ(Eval("return tostring(package.loaded['Common.Main'])"), "nil");
    const auto errors =
        ErrorsStartingWith("[LuaManager ReloadScript] Fail to load lua scripts of 'list.txt'.");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Inner error: 'gone'."));
}

// A start with false only loads and starts the hot fix. With true it is stopped, loaded anew and
// started again.
TEST_F(LuaManagerTest, StartHotfixWithRestartStopsReloadsAndStartsAgain)
{
    // hotfixLoads is a global outside the module table, so it survives the reload and numbers each
    // start.
    assets->SetModule("Lua.HotfixMain",
                      "HotfixMain = {}\n"
                      "hotfixLoads = (hotfixLoads or 0) + 1\n"
                      "function HotfixMain.Start() trace[#trace + 1] = 'hstart' .. hotfixLoads end\n"
                      "function HotfixMain.Stop() trace[#trace + 1] = 'hstop' end\n");
    BootGame(kCommonMain, FakeScriptAssets::ModulePath("Lua/HotfixMain") + "\n");
    manager->StartHotfix(false);
    manager->StartHotfix(true);
    // hstart2 proves that the module body ran a second time and was not answered from the cache.
    EXPECT_EQ(Trace(), "common,start,hstart1,hstop,hstart2");
    // GameMain and Common.Main were required, so nothing was still held when the list came again.
    EXPECT_TRUE(Messages(Engine::LogType::Warning).empty());
}

TEST_F(LuaManagerTest, RestartMakesANewVmAndRunsCommonMainAgain)
{
    BootGame(kCommonMainWithUpdates);
    // This extra owner keeps the old VM object alive after the host drops it, so its disposed
    // state can still be asked.
    const std::shared_ptr<Script::LuaEnv> old = manager->luaEnv;
    manager->Restart();
    // "HotfixMain.Stop()" ran in the old VM, which has no hot fix.
    EXPECT_EQ(ErrorsStartingWith("Lua exception : scriptContent = HotfixMain.Stop()").size(), 1u);
    EXPECT_TRUE(old->IsDisposed());
    ASSERT_NE(manager->luaEnv, nullptr);
    EXPECT_NE(manager->luaEnv, old);
    // A restart ends with Common.Main run but the game not started; StartGame has to be called
    // again.
    EXPECT_FALSE(manager->HasGameStart());
    // Bound again from the new VM, which also shows that the scripts were loaded once more.
    EXPECT_TRUE(manager->GetComponent<LuaUpdater>()->luaUpdate);
    Frames(1);
    EXPECT_THAT(Trace(), HasSubstr("u0.02/0.02"));
}

// Restart and Dispose are called while Lua code of that VM is still on the stack, first from a
// frame's Update and then from SafeDoString. The host must come back from both calls in order.
TEST_F(LuaManagerTest, LuaMayRestartOrDisposeTheHostFromInsideItsOwnCalls)
{
    // The bindings go into this VM only; a VM made later does not have them.
    Script::ClassBinder<ShellTest::HostHooks>(*manager->luaEnv)
        .Static("Restart", &ShellTest::HostHooks::Restart)
        .Static("Dispose", &ShellTest::HostHooks::Dispose);
    // The old VM's Update restarts the host; the new VM has no bindings, so its Update only counts.
    manager->SafeDoString("hooks = true");
    // The global hooks exists only in the first VM, so the same module defines a restarting Update
    // there and a counting one after the restart.
    BootGame(
        "if hooks then\n"
        "  function Update() CS.ShellTest.HostHooks.Restart() end\n"
        "else\n"
        "  function Update() updates = (updates or 0) + 1 end\n"
        "end\n");
    const std::shared_ptr<Script::LuaEnv> old = manager->luaEnv;
    Frames(1);
    EXPECT_TRUE(old->IsDisposed());
    ASSERT_NE(manager->luaEnv, nullptr);
    Frames(2);
    // Two frames give exactly 2, so the new Update did not run in the frame that made the restart.
    EXPECT_EQ(Eval("return tostring(updates)"), "2");

    // The restarted VM has no hooks, so the one used next is bound again.
    Script::ClassBinder<ShellTest::HostHooks>(*manager->luaEnv)
        .Static("Dispose", &ShellTest::HostHooks::Dispose);
    manager->SafeDoString("CS.ShellTest.HostHooks.Dispose()");
    EXPECT_EQ(manager->luaEnv, nullptr);
    Frames(1);
    // Neither the restart during Update nor the frame after Dispose was logged as a failed update.
    EXPECT_TRUE(ErrorsStartingWith("luaUpdate err").empty());
}

// The component disappears during its own call and must not use its members once that call
// returns.
TEST_F(LuaManagerTest, LuaMayDestroyTheUpdaterFromInsideItsUpdate)
{
    Script::ClassBinder<ShellTest::HostHooks>(*manager->luaEnv)
        .Static("DestroyUpdater", &ShellTest::HostHooks::DestroyUpdater);
    BootGame(std::string(kCommonMain) + "function Update() CS.ShellTest.HostHooks.DestroyUpdater() end\n");
    // The second frame shows that nothing is left that would call the destroyed updater.
    Frames(2);
    EXPECT_EQ(manager->GetComponent<LuaUpdater>(), nullptr);
    EXPECT_TRUE(Messages(Engine::LogType::Error).empty());
}

TEST_F(LuaManagerTest, TheHostSurvivesSceneLoadsUnderBoot)
{
    BootGame();
    // Loading a scene without objects would remove the host if it belonged to the old scene.
    Engine::SceneManager::LoadSceneFromText(R"({"name": "Next", "objects": []})", "next");
    Frames(1);
    EXPECT_EQ(LuaManager::Instance(), manager);
    // The host still sits under Boot and is the same object, not a new one with the same name.
    EXPECT_EQ(Engine::GameObject::Find("Boot/LuaManager"), manager->gameObject());
    EXPECT_NE(manager->GetComponent<LuaUpdater>(), nullptr);
}

}  // namespace

// The initializer is static, so it is not tied to one VM: it runs for the VM from InitLuaEnv and
// again for the one made by Restart.
TEST_F(LuaManagerTest, TheEnvInitializerRunsOnEveryNewVm)
{
    int runs = 0;
    // Set after the fixture obtained the host, whose first VM therefore does not count in runs.
    LuaManager::SetEnvInitializer(
        [&runs](Script::LuaEnv& env)
        {
            ++runs;
            env.DoString("exported = 'yes'");
        });
    manager->InitLuaEnv();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Eval("return exported"), "yes");
    // Gives the host a script list that Restart can load again.
    LoadGame();
    manager->Restart();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(Eval("return exported"), "yes") << "a restarted VM gets the exports again";
    // The lambda refers to the local runs, so it has to be removed before this test returns; a VM
    // made by a later test would otherwise call it.
    LuaManager::SetEnvInitializer(nullptr);
}
