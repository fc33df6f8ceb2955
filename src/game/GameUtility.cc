// GameUtility: Lua messaging, sort orders, confined file helpers, device and clock queries.
#include "kestrel/game/GameUtility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SaturatingCast.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/online/SdkManager.h"
#include "kestrel/platform/JavaBridge.h"
#include "kestrel/shell/NotchScreenHelper.h"
#include "kestrel/ui/UIOrder.h"

using VEX::Kestrel::Core::ArgumentOutOfRangeException;
using VEX::Kestrel::Engine::Log;

namespace
{

// Passes calls from Lua and the launch shell on to the classes that do the work, and answers
// device, clock and touch questions itself. Messages, sort orders and the notch query are plain
// forwards with no logic added. The time-zone answers come from one reader that asks the C library
// again on each call, so nothing is cached here. Version and restart calls walk Java objects
// through the bridge, each step using the object the last one gave. Clearing and restarting both
// end the app, so their order of steps matters.
constexpr const char* kUnityPlayerClass = "com/unity3d/player/UnityPlayer";
constexpr const char* kProcessClass = "android/os/Process";
// Intent.FLAG_ACTIVITY_NEW_TASK | Intent.FLAG_ACTIVITY_CLEAR_TASK.
constexpr int32_t kNewTaskClearTask = 0x10008000;

// The object a Java call answered; null for a Java null (the next call on it throws).
std::shared_ptr<Platform::JavaObject> JavaObjectOf(const Platform::JavaValue& value)
{
    // A value that holds something other than an object also gives null.
    const auto* object = std::get_if<std::shared_ptr<Platform::JavaObject>>(&value);
    return object ? *object : nullptr;
}

// Fetched anew on each call rather than kept, so a replaced activity is not held on to.
std::shared_ptr<Platform::JavaObject> CurrentActivity()
{
    return JavaObjectOf(
        Platform::JavaBridge::GetStatic(kUnityPlayerClass, "currentActivity", Platform::JavaType::Object));
}

// ---- Numbers ----

// ---- Time zone ----

// The C library's zone after reading TZ again.
struct LocalZone
{
    std::string standardName;
    std::string daylightName;
    // Positive east of UTC and without daylight saving, so it does not change over the year.
    int baseOffsetMinutes;
};

LocalZone ReadLocalZone()
{
    ::tzset();
    // timezone counts seconds west of UTC, of standard time.
    const long west = ::timezone;
    // The sign is turned because the C library counts westwards: UTC+5:30 has timezone -19800,
    // which gives 330. A missing name becomes an empty string, since a string cannot be built from
    // null.
    return LocalZone{::tzname[0] ? ::tzname[0] : "", ::tzname[1] ? ::tzname[1] : "",
                     static_cast<int>(-west / 60)};
}

std::string DisplayNameOf(const LocalZone& zone)
{
    // At offset zero the sign and the digits are left out.
    if (zone.baseOffsetMinutes == 0)
    {
        return "(UTC) " + zone.standardName;
    }
    // The sign is printed separately, so the division works on the size alone: -210 gives 210,
    // then 3 and 30, printed as "-03:30".
    const int minutes = std::abs(zone.baseOffsetMinutes);
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", zone.baseOffsetMinutes < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return "(UTC" + std::string(text) + ") " + zone.standardName;
}

bool TouchHasPhase(int index, ::Engine::TouchPhase phase)
{
    // Refused explicitly, because a negative index would pass the comparison with the touch count
    // below.
    if (index < 0)
    {
        throw ArgumentOutOfRangeException("index", "Must be non-negative.");
    }
    // The count is tested first, so GetTouch is not asked for a touch this frame does not have.
    return index < ::Engine::Input::touchCount() && ::Engine::Input::GetTouch(index).phase == phase;
}

}  // namespace

// ---- Messages between the car scene and Lua ----

namespace
{

// Lua's flag as at start; the callback is CarSceneMessages', which resets it.
[[maybe_unused]] const bool s_Joined =
    ::Engine::GlobalState::Join([] { GameUtility::CheckAudioTrack = true; });

}  // namespace

void GameUtility::SendMessageToLuaCarView(const std::string& name)
{
    CarSceneMessages::SendMessageToLuaCarView(name);
}

void GameUtility::SendMessageToLuaView(const std::string& name, const std::string& direction)
{
    CarSceneMessages::SendMessageToLuaView(name, direction);
}

// Without this form a string literal would convert to bool, a built-in conversion preferred over
// building a std::string.
void GameUtility::SendMessageToLuaView(const std::string& name, const char* direction)
{
    CarSceneMessages::SendMessageToLuaView(name, direction);
}

void GameUtility::SendMessageToLuaView(const std::string& name, bool direction)
{
    CarSceneMessages::SendMessageToLuaView(name, direction);
}

void GameUtility::SendMessageToLuaView(const std::string& name, int direction)
{
    CarSceneMessages::SendMessageToLuaView(name, direction);
}

void GameUtility::DoCleanCarCallBack(float progress)
{
    CarSceneMessages::DoCleanCarCallBack(progress);
}

void GameUtility::SendMessageToCar(const std::string& name)
{
    CarSceneMessages::SendMessageToCar(name);
}

void GameUtility::SendMessageToCSteal(const std::string& name)
{
    CarSceneMessages::SendMessageToCSteal(name);
}

void GameUtility::SendMessageToCar(const std::string& name, int type)
{
    CarSceneMessages::SendMessageToCar(name, type);
}

void GameUtility::SendDataToCar(const std::string& name, const std::string& damageInfo)
{
    CarSceneMessages::SendDataToCar(name, damageInfo);
}

void GameUtility::LoadLuaScriptsByPath(const std::string& LuaFileListFileName,
                                       std::function<void()> onSuccess,
                                       std::function<void(const std::string&)> onFailure)
{
    // Both callbacks were taken by value, so they are moved on and must not be used here
    // afterwards.
    CarSceneMessages::LoadLuaScriptsByPath(LuaFileListFileName, std::move(onSuccess), std::move(onFailure));
}

// ---- UI sort order ----

int GameUtility::GetUIOrder(::Engine::GameObject* obj)
{
    return UIOrder::GetUIOrder(obj);
}

void GameUtility::SetUIOrder(::Engine::GameObject* obj, int order, bool force)
{
    UIOrder::SetUIOrder(obj, order, force);
}

void GameUtility::ClearUIOrder(::Engine::GameObject* obj)
{
    UIOrder::ClearUIOrder(obj);
}

void GameUtility::ResetUIOrder(::Engine::GameObject* obj, int order)
{
    UIOrder::ResetUIOrder(obj, order);
}

// ---- Device, time and touch queries ----

int GameUtility::GetBaseUtcOffset()
{
    // Truncated towards zero: -3:30 gives -3.
    return ReadLocalZone().baseOffsetMinutes / 60;
}

// The standard-time name, even while daylight saving is in force.
std::string GameUtility::GetTimeZoneStandName()
{
    return ReadLocalZone().standardName;
}

std::string GameUtility::GetTimeZoneDisplayName()
{
    return DisplayNameOf(ReadLocalZone());
}

GameUtility::TimeZoneInfo GameUtility::GetTimeZoneInfo()
{
    // Read once for the whole record, so the names and the offset come from the same reading.
    const LocalZone zone = ReadLocalZone();
    // Filled by position, so the order must follow the fields of TimeZoneInfo; the three strings
    // could be swapped without a compile error.
    return TimeZoneInfo{zone.standardName, zone.daylightName, DisplayNameOf(zone), zone.baseOffsetMinutes};
}

bool GameUtility::IsConnectToWifi()
{
    return ::Engine::Application::internetReachability() ==
           ::Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

bool GameUtility::IsOffline()
{
    // Not the opposite of IsConnectToWifi: when the network is reached some other way, both are
    // false.
    return ::Engine::Application::internetReachability() == ::Engine::NetworkReachability::NotReachable;
}

bool GameUtility::Is64BitOperatingSystem()
{
    return ::Engine::SystemInfo::is64BitOperatingSystem();
}

std::string GameUtility::GetDeviceType()
{
    switch (::Engine::SystemInfo::deviceType())
    {
        case ::Engine::DeviceType::Handheld:
            // Screen size is consulted only for handhelds, so a large desktop screen still answers
            // "pc".
            return CheckIsTablet() ? "pad" : "phone";
        case ::Engine::DeviceType::Console:
            return "console";
        case ::Engine::DeviceType::Desktop:
            return "pc";
        default:
            return "unknown";
    }
}

bool GameUtility::CheckIsTablet()
{
    const double dpi = ::Engine::Screen::dpi();
    // An unknown density says nothing about the size.
    if (!(dpi > 0) || !std::isfinite(dpi))
    {
        return false;
    }
    const double width = ::Engine::Screen::width();
    const double height = ::Engine::Screen::height();
    // Pixels divided by dots per inch give the diagonal in inches: 2560 x 1600 at 300 dpi is about
    // 10.1, a tablet, while 1920 x 1080 at 400 dpi is about 5.5, a phone.
    return std::sqrt(width * width + height * height) / dpi >= 7.0;
}

int64_t GameUtility::GetTimeMSFromGameStart()
{
    // Seconds become milliseconds before the cast, so fractions of a second survive: 1.2345 gives
    // 1234. This clock follows the game's time scale.
    return VEX::Kestrel::Core::SaturatingCast<int64_t>(::Engine::Time::time() * 1000.0);
}

int64_t GameUtility::GetRealTimeMSFromGameStart()
{
    // The same conversion on the real clock, which the time scale does not touch.
    return VEX::Kestrel::Core::SaturatingCast<int64_t>(::Engine::Time::realtimeSinceStartup() * 1000.0);
}

bool GameUtility::IsTouchBegan(int index)
{
    return TouchHasPhase(index, ::Engine::TouchPhase::Began);
}

bool GameUtility::IsTouchMoved(int index)
{
    return TouchHasPhase(index, ::Engine::TouchPhase::Moved);
}

bool GameUtility::IsTouchEnded(int index)
{
    return TouchHasPhase(index, ::Engine::TouchPhase::Ended);
}

int GameUtility::GetAppVersionCode()
{
    using Platform::JavaBridge;
    using Platform::JavaType;
    // Each step needs the object from the one before: activity, package manager, package info,
    // then the field.
    const auto packageManager =
        JavaObjectOf(JavaBridge::CallMethod(CurrentActivity(), "getPackageManager", {}, JavaType::Object));
    const auto packageInfo = JavaObjectOf(
        JavaBridge::CallMethod(packageManager, "getPackageInfo",
                               {::Engine::Application::identifier(), int32_t{0}}, JavaType::Object));
    // std::get throws if the bridge answers with something other than an int.
    return std::get<int32_t>(JavaBridge::GetField(packageInfo, "versionCode", JavaType::Int));
}

bool GameUtility::GetAndroidHasNotch()
{
    return NotchScreenHelper::GetAndroidHasNotch();
}

// ---- Application lifecycle ----

void GameUtility::AppQuit()
{
    SdkManager::Instance()->CallAndroidStaticVoid(SdkManager::kHelperClass, "appQuit", {});
}

void GameUtility::ClearCache()
{
    const std::string path = ::Engine::Application::persistentDataPath() + "/Resources";
    // A failed delete is logged and does not stop the rest: the preferences are still cleared and
    // the app still quits.
    try
    {
        if (Files::IsDirectory(path))
        {
            Files::DeleteTree(path);
        }
    }
    catch (const std::exception& e)
    {
        ::Engine::Debug::Log(std::string("删除文件夹报错: ") + e.what());
    }
    ::Engine::Debug::Log("Clean path : " + path);
    ::Engine::PlayerPrefs::DeleteAll();
    // The quit below may end the process before the player's own save at quit.
    ::Engine::PlayerPrefs::Save();
    // Last, because the process may end here and nothing after it could be relied on to run.
    AppQuit();
}

void GameUtility::RestartApp()
{
    // The editor has no Android activity to restart.
    if (::Engine::Application::isEditor())
    {
        return;
    }
    RestartAndroid();
}

// Asks the package manager for the app's own launch intent, starts it as a fresh task, then closes
// this activity and ends this process.
void GameUtility::RestartAndroid()
{
    using Platform::JavaBridge;
    using Platform::JavaType;
    // Kept in a variable because the same activity supplies the package manager, starts the intent
    // and is finished.
    const auto activity = CurrentActivity();
    const auto packageManager =
        JavaObjectOf(JavaBridge::CallMethod(activity, "getPackageManager", {}, JavaType::Object));
    const auto intent =
        JavaObjectOf(JavaBridge::CallMethod(packageManager, "getLaunchIntentForPackage",
                                            {::Engine::Application::identifier()}, JavaType::Object));
    // In Java setFlags returns the intent itself, hence the Object type; the result is not needed,
    // as intent is already held.
    JavaBridge::CallMethod(intent, "setFlags", {kNewTaskClearTask}, JavaType::Object);
    // The start must be requested while this process is still alive, so it comes before finish and
    // the kill.
    JavaBridge::CallMethod(activity, "startActivity", {intent}, JavaType::Void);
    JavaBridge::CallMethod(activity, "finish", {}, JavaType::Void);
    const int32_t pid = JavaBridge::CallStaticInt(kProcessClass, "myPid", {});
    // The process id is this process's own, so no code should be added after this line.
    JavaBridge::CallStaticVoid(kProcessClass, "killProcess", {pid});
}

// The argument is ignored and nothing is stored.
void GameUtility::SetLogUdid(const std::string& udid) {}
