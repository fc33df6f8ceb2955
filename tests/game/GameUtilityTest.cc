// GameUtility against a real Lua VM and a headless scene: device, clock and touch queries, quitting
// and cache clearing, and its Lua export (which reaches the messages and sort orders it forwards).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/device/Touch.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/GameUtility.h"
#include "kestrel/game/GameUtilityLuaBindings.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/LuaManager.h"
#include "support/ShellTest.h"
#include "support/SlotManagerScript.h"
#include "support/TempDir.h"

using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace
{

// Gives the tests the running Lua VM on top of the shell fixture, so C++ calls and Lua chunks act
// on the same process-wide GameUtility state. Whatever a test sets on the engine, such as platform
// name, screen or clock, stays in force for the rest of that test, so the order of the steps
// matters.
class GameUtilityTest : public ShellTest::ShellFixture
{
protected:
    Script::LuaEnv& Vm() { return *LuaManager::Instance()->luaEnv; }
    // Returns the chunk's first result as a string. A chunk that returns nothing fails at at(0),
    // so each one ends in a return, with tostring around values that are not strings. Globals a
    // chunk sets are still there in the next call.
    std::string Eval(const std::string& chunk) { return Vm().DoString(chunk).at(0).As<std::string>(); }
};

// ---- Device, time and touch ----

TEST_F(GameUtilityTest, DeviceTypeFromKindAndScreenDiagonal)
{
    struct Case
    {
        Engine::DeviceType type;
        int width;
        int height;
        float dpi;
        const char* expected;
    };
    // The third row repeats the tablet's pixels with a density of 0. No diagonal in inches can be
    // worked out from that, and the answer has to fall back to "phone". The rows that are not
    // handheld are named by device kind alone.
    const Case cases[] = {
        {Engine::DeviceType::Handheld, 1080, 1920, 440, "phone"},  // about 5 inches
        {Engine::DeviceType::Handheld, 1536, 2048, 264, "pad"},    // about 9.7 inches
        {Engine::DeviceType::Handheld, 1536, 2048, 0, "phone"},    // density unknown
        {Engine::DeviceType::Console, 1920, 1080, 0, "console"},
        {Engine::DeviceType::Desktop, 1920, 1080, 96, "pc"},
        {Engine::DeviceType::Unknown, 1920, 1080, 96, "unknown"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        Engine::SystemInfo::SetDeviceType(c.type);
        Engine::Screen::SetSize(c.width, c.height);
        Engine::Screen::SetDpi(c.dpi);
        EXPECT_EQ(GameUtility::GetDeviceType(), c.expected);
    }
}

// Sets the process-wide TZ variable for one scope and puts the previous state back on exit.
// Instances must end in reverse order of creation, as scoping ensures, because each one restores
// what it found.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* tz)
    {
        // The value is copied into a string because the pointer from getenv may stop being valid
        // once setenv replaces the variable.
        if (const char* old = std::getenv("TZ"))
        {
            m_Old = old;
        }
        ::setenv("TZ", tz, 1);
    }
    ~ScopedTimeZone()
    {
        // An unset TZ and an empty one mean different things to the C library, so a variable that
        // was absent is removed again, not set to "". The closing tzset makes the library reread
        // the restored value instead of keeping the test's zone.
        if (m_Old)
        {
            ::setenv("TZ", m_Old->c_str(), 1);
        }
        else
        {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> m_Old;
};

TEST_F(GameUtilityTest, TimeZoneOffsetIsWholeHoursOfTheStandardOffset)
{
    struct Case
    {
        const char* tz;
        int hours;
        const char* standardName;
        const char* displayName;
    };
    // POSIX TZ strings count hours west of UTC as positive, so NST3:30 is UTC-03:30. Its -210
    // minutes divided by 60 give -3, truncated toward zero where flooring would give -4; IST-5:30
    // is +330 minutes and gives 5. The display name keeps the minutes that the whole hours drop.
    const Case cases[] = {
        {"NST3:30", -3, "NST", "(UTC-03:30) NST"},
        {"IST-5:30", 5, "IST", "(UTC+05:30) IST"},
        {"UTC0", 0, "UTC", "(UTC) UTC"},
        // Daylight saving does not change the base offset.
        {"EST5EDT,M3.2.0,M11.1.0", -5, "EST", "(UTC-05:00) EST"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tz);
        // Lives for one iteration, so the next row starts from the original zone again and not
        // from this row's.
        ScopedTimeZone zone(c.tz);
        EXPECT_EQ(GameUtility::GetBaseUtcOffset(), c.hours);
        EXPECT_EQ(GameUtility::GetTimeZoneStandName(), c.standardName);
        EXPECT_EQ(GameUtility::GetTimeZoneDisplayName(), c.displayName);
    }
    ScopedTimeZone zone("NST3:30NDT,M3.2.0,M11.1.0");
    const GameUtility::TimeZoneInfo info = GameUtility::GetTimeZoneInfo();
    // 3 h 30 min west is -(3 * 60 + 30) = -210. Unlike GetBaseUtcOffset, this field keeps the half
    // hour.
    EXPECT_EQ(info.BaseUtcOffsetMinutes, -210);
    EXPECT_EQ(info.DaylightName, "NDT");
}

TEST_F(GameUtilityTest, GameClockInMillisecondsPastTheIntRange)
{
    // 0.25 has an exact binary form, so two ticks add up to exactly 0.5 s and the 500 ms below
    // needs no tolerance.
    player().Tick(0.25f);
    player().Tick(0.25f);
    EXPECT_EQ(GameUtility::GetTimeMSFromGameStart(), 500);
    EXPECT_EQ(GameUtility::GetRealTimeMSFromGameStart(), 500);

    // Past 2^31 ms (about 24.9 days) the clock keeps counting.
    Engine::Time::SetFixedDeltaTime(1e7f);
    // 0.5 s + 3,000,000 s is 3,000,000,500 ms, above the 32-bit limit of 2,147,483,647. A float
    // cannot hold that count either, since its steps are 256 wide at this size, so the conversion
    // needs a wider type. The fixed step set just above is longer than this tick; at 0.02 s the
    // tick would span 150 million steps.
    player().Tick(3000000.0f);
    EXPECT_EQ(GameUtility::GetTimeMSFromGameStart(), 3000000500LL);
}

TEST_F(GameUtilityTest, TouchPhasesByIndex)
{
    Engine::Touch began;
    began.phase = Engine::TouchPhase::Began;
    Engine::Touch moved;
    moved.fingerId = 1;
    moved.phase = Engine::TouchPhase::Moved;
    Engine::Touch ended;
    ended.fingerId = 2;
    ended.phase = Engine::TouchPhase::Ended;
    // The touches are queued first and queried after the Tick, in the order given here, so list
    // index and finger id agree.
    player().AddTouches({began, moved, ended});
    player().Tick(0.02f);

    EXPECT_TRUE(GameUtility::IsTouchBegan(0));
    EXPECT_FALSE(GameUtility::IsTouchMoved(0));
    EXPECT_TRUE(GameUtility::IsTouchMoved(1));
    EXPECT_TRUE(GameUtility::IsTouchEnded(2));
    // Three touches fill indexes 0 to 2, so 3 is the first one past the end. Too large an index
    // answers false, while a negative one throws.
    EXPECT_FALSE(GameUtility::IsTouchEnded(3));
    EXPECT_FALSE(GameUtility::IsTouchBegan(100));
    EXPECT_THROW(GameUtility::IsTouchBegan(-1), VEX::Kestrel::Core::ArgumentOutOfRangeException);
}

TEST_F(GameUtilityTest, ReachabilityAnswers)
{
    using Engine::NetworkReachability;
    struct Case
    {
        NetworkReachability reachability;
        bool wifi;
        bool offline;
    };
    // The carrier row is neither wifi nor offline, which shows that the two queries are not
    // opposites of each other.
    for (const Case& c : {Case{NetworkReachability::NotReachable, false, true},
                          Case{NetworkReachability::ReachableViaCarrierDataNetwork, false, false},
                          Case{NetworkReachability::ReachableViaLocalAreaNetwork, true, false}})
    {
        Engine::Application::SetInternetReachability(c.reachability);
        EXPECT_EQ(GameUtility::IsConnectToWifi(), c.wifi);
        EXPECT_EQ(GameUtility::IsOffline(), c.offline);
    }
}

// ---- Android and lifecycle ----

constexpr const char* kSdkCommon = "com/tarnwick/velbrook/QmSDKCommon";

TEST_F(GameUtilityTest, NotchAndQuitGoThroughTheJavaBridge)
{
    using Platform::JavaBridge;
    using Platform::JavaType;
    using Platform::JavaValue;
    JavaBridge::InstallStatic("com/qm/notchscreenfit/NotchScreenHelper", "hasNotch", JavaType::Boolean,
                              [](const std::vector<JavaValue>&) { return JavaValue(true); });
    JavaBridge::InstallStatic(kSdkCommon, "appQuit", JavaType::Void,
                              [](const std::vector<JavaValue>&) { return JavaValue(); });

    EXPECT_TRUE(GameUtility::GetAndroidHasNotch());
    GameUtility::AppQuit();

    const auto calls = JavaBridge::Calls();
    // Stops the test if the count is wrong, since the lines below index into the list. Entry 0 is
    // the notch query and entry 1 the quit.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].classPath, kSdkCommon);
    EXPECT_EQ(calls[1].methodName, "appQuit");
    EXPECT_TRUE(calls[1].args.empty());

    // The stubs are still installed, so the platform name alone makes both calls throw. The notch
    // query does not fall back to false.
    Engine::Application::SetPlatformName("Unknown");
    EXPECT_THROW(GameUtility::GetAndroidHasNotch(), Platform::JavaException);
    EXPECT_THROW(GameUtility::AppQuit(), Platform::JavaException);
}

TEST_F(GameUtilityTest, VersionCodeAndRestartWalkTheCurrentActivity)
{
    using Platform::JavaBridge;
    using Platform::JavaObject;
    using Platform::JavaType;
    using Platform::JavaValue;
    using Args = std::vector<JavaValue>;
    Engine::Application::SetIdentifier("com.tarnwick.velbrook");
    // Shared by the stubs below, so that calls on the intent, the activity and the process class
    // end up in one ordered list.
    std::vector<std::string> steps;
    auto info = std::make_shared<JavaObject>("android/content/pm/PackageInfo");
    info->SetField("versionCode", JavaType::Int, int32_t{42});
    auto intent = std::make_shared<JavaObject>("android/content/Intent");
    // The empty return value means that the intent handed to startActivity has to be the one from
    // getLaunchIntentForPackage, not the result of setFlags.
    intent->InstallMethod("setFlags", JavaType::Object,
                          [&steps](const Args& args)
                          {
                              steps.push_back("flags:" + std::to_string(std::get<int32_t>(args.at(0))));
                              return JavaValue();
                          });
    auto packageManager = std::make_shared<JavaObject>("android/content/pm/PackageManager");
    // The package name must match the identifier set at the top of the test. at() and std::get
    // also fail the test if an argument is missing or has another type.
    packageManager->InstallMethod("getPackageInfo", JavaType::Object,
                                  [info](const Args& args)
                                  {
                                      EXPECT_EQ(std::get<std::string>(args.at(0)), "com.tarnwick.velbrook");
                                      EXPECT_EQ(std::get<int32_t>(args.at(1)), 0);
                                      return JavaValue(info);
                                  });
    packageManager->InstallMethod("getLaunchIntentForPackage", JavaType::Object,
                                  [intent](const Args& args)
                                  {
                                      EXPECT_EQ(std::get<std::string>(args.at(0)), "com.tarnwick.velbrook");
                                      return JavaValue(intent);
                                  });
    auto activity = std::make_shared<JavaObject>("com/unity3d/player/UnityPlayerActivity");
    activity->InstallMethod("getPackageManager", JavaType::Object,
                            [packageManager](const Args&) { return JavaValue(packageManager); });
    activity->InstallMethod(
        "startActivity", JavaType::Void,
        [&steps, intent](const Args& args)
        {
            // Compares pointers, so an equal-looking but different intent is recorded as "start?"
            // and breaks the expected sequence.
            steps.push_back(std::get<std::shared_ptr<JavaObject>>(args.at(0)) == intent ? "start" : "start?");
            return JavaValue();
        });
    activity->InstallMethod("finish", JavaType::Void,
                            [&steps](const Args&)
                            {
                                steps.push_back("finish");
                                return JavaValue();
                            });
    // Entry point of the walk: from this static field the code gets the activity, from it the
    // package manager, and from that the package info or the launch intent.
    JavaBridge::InstallStaticField("com/unity3d/player/UnityPlayer", "currentActivity", JavaType::Object,
                                   activity);
    JavaBridge::InstallStatic("android/os/Process", "myPid", JavaType::Int,
                              [](const Args&) { return JavaValue(int32_t{1234}); });
    JavaBridge::InstallStatic("android/os/Process", "killProcess", JavaType::Void,
                              [&steps](const Args& args)
                              {
                                  steps.push_back("kill:" + std::to_string(std::get<int32_t>(args.at(0))));
                                  return JavaValue();
                              });

    EXPECT_EQ(GameUtility::GetAppVersionCode(), 42);
    GameUtility::RestartApp();
    // The order is part of the contract: flags go on the intent before it is started, and the kill
    // comes last because on a device nothing runs after it. The pid is the one returned by myPid.
    EXPECT_THAT(steps, ElementsAre("flags:268468224", "start", "finish", "kill:1234"));

    Engine::Application::SetIsEditor(true);
    // Drops the calls logged so far, so the empty list below proves that a restart in the editor
    // never touches the bridge.
    JavaBridge::ClearCalls();
    GameUtility::RestartApp();
    EXPECT_TRUE(JavaBridge::Calls().empty());
    // Editor mode has to be off again first; otherwise RestartApp would return without a bridge
    // call and the last expectation would see no exception.
    Engine::Application::SetIsEditor(false);
    Engine::Application::SetPlatformName("Unknown");
    EXPECT_THROW(GameUtility::GetAppVersionCode(), Platform::JavaException);
    EXPECT_THROW(GameUtility::RestartApp(), Platform::JavaException);
}

TEST_F(GameUtilityTest, ClearCacheDeletesDownloadsAndPreferencesButNothingBehindLinks)
{
    using Platform::JavaType;
    // Needed because ClearCache finishes by asking the app to quit through this method.
    Platform::JavaBridge::InstallStatic(kSdkCommon, "appQuit", JavaType::Void,
                                        [](const std::vector<Platform::JavaValue>&)
                                        { return Platform::JavaValue(); });
    KestrelTest::TempDir outside("kestrel-clearcache");
    outside.Write("keep.txt", "precious");
    const fs::path resources = fs::path(Engine::Application::persistentDataPath()) / "Resources";
    fs::create_directories(resources / "bundles");
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // the cache is cleared.
    std::ofstream(resources / "bundles" / "a.dat") << "bundle";
    // A link inside the deleted folder that leads to a directory outside it. Deletion has to
    // remove the link itself; following it would take keep.txt along.
    fs::create_directory_symlink(outside.Path(), resources / "linked");
    Engine::PlayerPrefs::SetString("LangType", "en");

    GameUtility::ClearCache();

    // symlink_status does not follow links, so even a dangling link left at this path would count
    // as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(resources)));
    EXPECT_TRUE(outside.Exists("keep.txt"));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("LangType"));
    // Loading again checks that the deletion also reached the stored preferences, not just the
    // copy in memory.
    Engine::PlayerPrefs::Load();
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("LangType"));
    EXPECT_THAT(Messages(Engine::LogType::Log), testing::Contains("Clean path : " + resources.string()));
    EXPECT_EQ(Platform::JavaBridge::Calls().back().methodName, "appQuit");
}

// ---- Lua export ----

TEST_F(GameUtilityTest, LuaReachesTheUtilitiesThroughItsExport)
{
    Script::LuaEnv& vm = Vm();
    Script::LuaTypeRegistrar lua(vm);
    Engine::RegisterEngineTypes(lua);
    GameUtilityLuaBindings::Register(vm);
    vm.DoString(ShellTest::kSlotManagerScript);
    Engine::GameObject* panel = Engine::GameObject::Create("Panel");
    vm.SetGlobal("panel", panel);

    // The type names in the result show that values keep their Lua type on the way through C++ and
    // back: 3 returns as an integer, not as the float 3.0. The car view message carries no value,
    // so its entry ends at the name.
    EXPECT_EQ(Eval("local U = CS.GameUtility\n"
                   "U.SendMessageToLuaView('A', true)\n"
                   "U.SendMessageToLuaView('B', 3)\n"
                   "U.SendMessageToLuaView('C', 'x')\n"
                   "U.SendMessageToLuaCarView('D')\n"
                   "return table.concat(calls, '|')"),
              "true:A:boolean:true|true:B:integer:3|true:C:string:x|true:D");
    // The extension comes back in lower case with its dot. The sort order must be an integer,
    // because Lua would join a float as "12.0".
    EXPECT_EQ(Eval("local U = CS.GameUtility\n"
                   "U.SetUIOrder(panel, 12, false)\n"
                   "return U.AssetsFolderName .. U.GetFileExtension('a/b.PNG') .. U.GetUIOrder(panel)"),
              "Assets.png12");
    // got is a global on purpose: the callback fills it after this chunk has ended, and a later
    // chunk reads it. A file that cannot be read gives nil instead of an error.
    EXPECT_EQ(
        Eval("local U = CS.GameUtility\n"
             "U.CheckAudioTrack = false\n"
             "got = {}\n"
             "U.OnCleanCarProgressCallback = function(p) got[#got + 1] = p end\n"
             "return tostring(U.CheckAudioTrack) .. ':' .. tostring(U.SafeReadAllText('/no/such/file'))"),
        "false:nil");
    const std::string folder = Engine::Application::persistentDataPath() + "/lua";
    vm.SetGlobal("folder", folder);
    // The '.png' filter finds a.PNG, so extensions match regardless of case. The filter may be a
    // table of extensions or a pattern string, and both count the one file; the folder has no
    // subfolders, hence the 0.
    EXPECT_EQ(Eval("local U = CS.GameUtility\n"
                   "assert(U.SafeWriteAllLines(folder .. '/a.PNG', {'x', 'y'}))\n"
                   "local lines = U.SafeReadAllLines(folder .. '/a.PNG')\n"
                   "local found = U.GetSpecifyFilesInFolder(folder, {'.png'}, false)\n"
                   "local all = U.GetSpecifyFilesInFolder(folder, '*.*')\n"
                   "return table.concat(lines, ',') .. ':' .. #found .. ':' .. #all .. ':' .. "
                   "#U.GetAllDirsInFolder(folder)"),
              "x,y:1:1:0");
    EXPECT_FALSE(GameUtility::CheckAudioTrack);
    // Calls the Lua function stored above from C++. 0.5 is exact as a float, so it prints without
    // rounding digits once widened to a Lua number.
    GameUtility::DoCleanCarCallBack(0.5f);
    EXPECT_EQ(Eval("return tostring(got[1])"), "0.5");
    {
        ScopedTimeZone zone("NST3:30");
        EXPECT_EQ(
            Eval("local zone = CS.GameUtility.GetTimeZoneInfo()\n"
                 "return zone.StandardName .. ' ' .. zone.BaseUtcOffsetMinutes .. ' ' .. zone.DisplayName"),
            "NST -210 (UTC-03:30) NST");
    }
    // A table is none of the value types the message accepts, so the call surfaces in C++ as a
    // LuaException.
    EXPECT_THROW(vm.DoString("CS.GameUtility.SendMessageToLuaView('E', {})"), Script::LuaException);

    // What Lua set is as at start after the engine's reset.
    EndPlayer();
    // Both members are static and would otherwise carry over into later tests in the process. The
    // flag returns to true and the callback becomes empty, which also lets go of the Lua function
    // it held.
    Engine::GlobalState::Reset();
    EXPECT_TRUE(GameUtility::CheckAudioTrack);
    EXPECT_FALSE(GameUtility::OnCleanCarProgressCallback);
}

}  // namespace
