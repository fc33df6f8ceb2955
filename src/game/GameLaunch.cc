// GameLaunch: the launch's steps, their retries, panels and dialogs, and the funnel reports.
#include "kestrel/game/GameLaunch.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/device/SleepTimeout.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/AssetIndexRemoteFileInfo.h"
#include "kestrel/framework/asset/IResourceUpdater.h"
#include "kestrel/framework/asset/ResourceGroupUpdateSummary.h"
#include "kestrel/framework/asset/Url.h"
#include "kestrel/framework/asset/engine/AssetManager.h"
#include "kestrel/framework/asset/engine/AssetObjectHandle.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/IEventManager.h"
#include "kestrel/framework/core/engine/IRefPoolManager.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/game/DebuggerComponent.h"
#include "kestrel/game/DecimalField.h"
#include "kestrel/game/DottedVersion.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/GameUtility.h"
#include "kestrel/game/LangManager.h"
#include "kestrel/game/LuaDebuggerWindow.h"
#include "kestrel/game/SimpleDialog.h"
#include "kestrel/game/SimpleDialogData.h"
#include "kestrel/game/UIDebuggerWindow.h"
#include "kestrel/game/UILaunch.h"
#include "kestrel/game/UINoticeTip.h"
#include "kestrel/online/CustomDataStructHelper.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/AssetExtension.h"
#include "kestrel/shell/AssetManagerScriptSource.h"
#include "kestrel/shell/CappedBody.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/shell/TableManager.h"
#include "kestrel/shell/TextManager.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"

namespace
{

namespace KE = VEX::Kestrel::Engine;
namespace KC = VEX::Kestrel::Core;
namespace Asset = VEX::Kestrel::Core::Asset;
using KC::InvalidOperationException;
using KTOV_Lumen::Slot::GameEntry;

::Engine::Ref<GameLaunch>& InstanceSlot()
{
    // Built on the first call, so the slot does not depend on the order in which static objects of
    // other source files are constructed. Awake fills it and OnDestroy empties it.
    static ::Engine::Ref<GameLaunch> s_Instance;
    return s_Instance;
}

// Turns a missing GameEntry into an exception, so callers can chain on the result without a test.
// Code that can do without the entry, such as Update, RegisterDebuggerWindows and the dialog's
// cancel button, asks GameEntry::Instance itself and tests for null.
GameEntry& Entry()
{
    GameEntry* entry = GameEntry::Instance();
    if (!entry)
    {
        throw InvalidOperationException("The launch needs a GameEntry.");
    }
    return *entry;
}

KE::Asset::AssetManager& Assets()
{
    KE::Asset::AssetManager* assets = Entry().AssetManager();
    if (!assets)
    {
        // Same contract as Entry: the caller gets a usable reference or an
        // InvalidOperationException. CheckResourceRoutine catches that type around its URL
        // building, so a missing manager ends there in the network-error panel.
        throw InvalidOperationException("GameEntry has no AssetManager.");
    }
    return *assets;
}

// The engine's real time since start-up in its default text form.
std::string SecondsSinceStart()
{
    return KC::Utility::Text::Format("{0}", ::Engine::Time::realtimeSinceStartup());
}

bool IsHttpUrl(std::string_view url)
{
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

// One description serves two readers, the engine's component builder and the Lua describer, so a
// member added here is offered to both. The names are what scenes and scripts refer to; renaming
// one breaks them even though the C++ still compiles.
template <class D>
void GameLaunch::Describe(D& d)
{
    d.template Base<::Engine::ScriptBehaviour>();
    using ::Engine::FieldKind;
    using ::Engine::FieldValue;
    // The three values sit inside a nested struct, which a plain pointer to member cannot reach,
    // so each gets a dotted name and its own setter and getter lambda. The name is repeated in
    // FieldValueAs and must be kept the same in both places.
    d.SceneProperty(
        "m_ResourceUpdateInfo.InternalResourceVersion", FieldKind::Int,
        [](GameLaunch& l, const FieldValue& v)
        {
            l.m_ResourceUpdateInfo.InternalResourceVersion =
                ::Engine::FieldValueAs<int>(v, "m_ResourceUpdateInfo.InternalResourceVersion");
        },
        [](const GameLaunch& l) -> FieldValue { return l.m_ResourceUpdateInfo.InternalResourceVersion; });
    d.SceneProperty(
        "m_ResourceUpdateInfo.IndexFileSize", FieldKind::Int,
        [](GameLaunch& l, const FieldValue& v)
        {
            l.m_ResourceUpdateInfo.IndexFileSize =
                ::Engine::FieldValueAs<int>(v, "m_ResourceUpdateInfo.IndexFileSize");
        },
        [](const GameLaunch& l) -> FieldValue { return l.m_ResourceUpdateInfo.IndexFileSize; });
    // A CRC-32 may not fit an int, so the scene gives it as unsigned decimal text.
    d.SceneProperty(
        "m_ResourceUpdateInfo.IndexCrc32", FieldKind::String,
        [](GameLaunch& l, const FieldValue& v)
        {
            // The text must parse as a uint32_t: "4294967295" is the largest value that fits, and
            // "4294967296" does not. The getter writes the number back with std::to_string, so a
            // value survives being read and set again.
            const std::optional<uint32_t> crc = ParseDecimalField<uint32_t>(
                ::Engine::FieldValueAs<std::string>(v, "m_ResourceUpdateInfo.IndexCrc32"));
            if (!crc)
            {
                // Thrown before the assignment, so a bad text leaves the earlier CRC in place.
                throw ::Engine::EngineException(
                    "Field 'm_ResourceUpdateInfo.IndexCrc32' needs an unsigned 32-bit decimal number.");
            }
            l.m_ResourceUpdateInfo.IndexCrc32 = *crc;
        },
        [](const GameLaunch& l) -> FieldValue { return std::to_string(l.m_ResourceUpdateInfo.IndexCrc32); });
    d.Field("m_forceUpdateGO", &GameLaunch::m_forceUpdateGO)
        .Field("m_errorDialog", &GameLaunch::m_errorDialog)
        .Field("m_ScreenSafeAreaAdaptionConfigAssetPath",
               &GameLaunch::m_ScreenSafeAreaAdaptionConfigAssetPath)
        .Field("m_SkipVersionChecking", &GameLaunch::m_SkipVersionChecking)
        .Field("m_SkipResourceChecking", &GameLaunch::m_SkipResourceChecking)
        .Field("UILaunchCoinsCount", &GameLaunch::UILaunchCoinsCount)
        .StaticProperty("Instance", &GameLaunch::Instance)
        .Property("Status", &GameLaunch::Status)
        .Property("SkipVersionChecking", &GameLaunch::SkipVersionChecking,
                  &GameLaunch::SetSkipVersionChecking)
        .Property("SkipResourceChecking", &GameLaunch::SkipResourceChecking,
                  &GameLaunch::SetSkipResourceChecking)
        .Property(
            "ItsResourceUpdateInfo", +[](GameLaunch& l) { return &l.ItsResourceUpdateInfo(); })
        .Property("CommonResourceGroupSizeToUpdate", &GameLaunch::CommonResourceGroupSizeToUpdate)
        .Property("CommonResourceGroupSizeDownloaded", &GameLaunch::CommonResourceGroupSizeDownloaded)
        .Static("GetPlatformForVersionCheck", &GameLaunch::GetPlatformForVersionCheck)
        .Static("RegisterDebuggerWindows", &GameLaunch::RegisterDebuggerWindows)
        .Method("Init", &GameLaunch::Init)
        .Method("CheckDebugVersion", &GameLaunch::CheckDebugVersion)
        .Method("ShowNetWorkError", &GameLaunch::ShowNetWorkError)
        .Method("OnNetWorkError", &GameLaunch::OnNetWorkError)
        .Method("OnForceUpdate", &GameLaunch::OnForceUpdate)
        .Method("WithResourceGroupUpdate", &GameLaunch::WithResourceGroupUpdate)
        .Method("StartLua", &GameLaunch::StartLua)
        .Method("BeforeStartLua", &GameLaunch::BeforeStartLua);
}

// The template's body is in this source file, so both uses have to be instantiated here. Without
// these two lines, other source files that call Describe would fail to link.
template void GameLaunch::Describe(::Engine::ComponentTypeBuilder<GameLaunch>&);
template void GameLaunch::Describe(Script::LuaDescriber<GameLaunch>&);

GameLaunch* GameLaunch::Instance()
{
    return InstanceSlot().Get();
}

// Does nothing when there is no GameEntry or no debugger, so it can be called whether or not the
// debugger is present. Otherwise it switches the debugger's object on before it adds the two
// windows.
void GameLaunch::RegisterDebuggerWindows()
{
    GameEntry* entry = GameEntry::Instance();
    VEX::Kestrel::Engine::DebuggerComponent* debugger = entry ? entry->Debugger() : nullptr;
    if (debugger == nullptr)
    {
        return;
    }
    debugger->gameObject()->SetActive(true);
    debugger->RegisterDebuggerWindow("Game/UI", std::make_shared<KTOV_Lumen::Slot::UIDebuggerWindow>());
    debugger->RegisterDebuggerWindow("Game/Lua", std::make_shared<KTOV_Lumen::Slot::LuaDebuggerWindow>());
}

// The result becomes the first path segment after the server address in ServerUrl, so a changed
// string changes which files are requested from the server.
std::string GameLaunch::GetPlatformForVersionCheck()
{
    // Tested before the platform name, so a run in the editor gives "Unknown" whatever
    // platformName would say.
    if (::Engine::Application::isEditor())
    {
        return "Unknown";
    }
    const std::string platform = ::Engine::Application::platformName();
    if (platform == "IPhonePlayer")
    {
        return "iOS";
    }
    if (platform == "Android")
    {
        return "Android";
    }
    return "Unknown";
}

void GameLaunch::Awake()
{
    // A later GameLaunch replaces an earlier one here without a warning; OnDestroy is written to
    // allow for that.
    InstanceSlot() = this;
    ::Engine::Screen::SetSleepTimeout(::Engine::SleepTimeout::NeverSleep);
    ::Engine::Input::SetMultiTouchEnabled(false);
}

void GameLaunch::Start()
{
    StartCoroutine(StartRoutine());
}

void GameLaunch::OnDestroy()
{
    // Clears the slot just when it still names this object. If A is awake, then B awakes and A is
    // destroyed afterwards, the slot holds B and must stay as it is.
    if (InstanceSlot().Get() == this)
    {
        InstanceSlot() = nullptr;
    }
    // m_Request is set while a version or resource request is running and reset as soon as its
    // wait ends, so a value here means a download is still open and has to be aborted.
    if (m_Request)
    {
        m_Request->Abort();
        m_Request.reset();
    }
}

::Engine::Coroutine GameLaunch::StartRoutine()
{
    ::Engine::Application::SetTargetFrameRate(60);
    ::UILaunch* launchScreen = Entry().UILaunch();
    if (!launchScreen)
    {
        throw InvalidOperationException("GameEntry has no UILaunch.");
    }
    // The screen is switched on before the two frame waits, so it has the chance to be drawn
    // before the launch does more work.
    launchScreen->gameObject()->SetActive(true);
    KE::Log::Info("start... 遊戲開始");
    co_await ::Engine::NextFrame{};
    co_await ::Engine::NextFrame{};
    // Looked up again instead of reusing launchScreen, because two frames have passed and the
    // screen may have changed or gone.
    if (::UILaunch* screen = Entry().UILaunch())
    {
        ::Engine::Ref<GameLaunch> self(this);
        // The launch goes on from this callback, not from the end of the coroutine. It holds a Ref
        // and tests it, so nothing happens if the component is gone by then; the other callbacks
        // of the launch follow the same pattern.
        screen->StartUpSlash(
            [self]
            {
                if (GameLaunch* launch = self.Get())
                {
                    launch->Init();
                }
            });
    }
}

// Starts the launch from the beginning. It is also described to Lua, so it can run more than once
// in a session, and the steps behind it have to cope with state left by an earlier run.
void GameLaunch::Init()
{
    StartCoroutine(InitRoutine());
}

::Engine::Coroutine GameLaunch::InitRoutine()
{
    Entry().SendNotificationLogData();
    co_await ::Engine::NextFrame{};
    // Cleared first, so a flag left by an earlier run cannot make Update start Lua while the new
    // checks are still going on.
    canStartLua = false;
    m_Status = ::GameLaunchStatus::Init;
    // This is the one progress event of the launch sent with immediately true; the later stages
    // pass false.
    SendProgressEvent(0, true);
    Entry().SendLoginLogData(1);
    co_await ::Engine::NextFrame{};
    if (Entry().IsShowDebugButton())
    {
        // The debug menu calls CheckDebugVersion once a server is chosen.
        co_return;
    }
    // From here the path is the same as in CheckDebugVersion: enter the version stage, then either
    // check the version or go straight to the resources.
    EnterVersionStage();
    if (m_SkipVersionChecking)
    {
        OnCheckVersionSuccess();
    }
    else
    {
        BeginVersionCheck();
    }
}

// Takes up the launch where InitRoutine stops for the debug menu. It has to repeat the version
// stage itself, because InitRoutine returned before entering it.
void GameLaunch::CheckDebugVersion()
{
    EnterVersionStage();
    if (m_SkipVersionChecking)
    {
        // BeginResourceCheck does not refill the retry counter, so each caller sets it first, as
        // OnCheckVersionSuccess and the retry dialog's confirm action do.
        checkResourceRetryTimes = CHECK_Resource_MAX_RETRY_TIMES;
        BeginResourceCheck();
    }
    else
    {
        BeginVersionCheck();
    }
}

// Shared by InitRoutine and CheckDebugVersion so both paths report the same status and the same
// funnel step. The status is set before the event, because the event carries the current status.
void GameLaunch::EnterVersionStage()
{
    SetStatus(::GameLaunchStatus::VersionChecking);
    SendProgressEvent(0, false);
    Entry().SendLoginLogData(2);
}

void GameLaunch::BeginVersionCheck()
{
    // The counter is filled here and not in the coroutine, which counts it down on each pass of
    // its loop.
    checkVersionRetryTimes = CHECK_VERSION_MAX_RETRY_TIMES;
    StartCoroutine(CheckVersionRoutine());
}

// Puts the platform name directly before the tail, so a tail has to bring its own leading slash.
// For bundle version 1.4.0 on Android the resource check's path is "Android/1.4.0" followed by
// CheckResApi.
std::string GameLaunch::ServerUrl(const std::string& tail) const
{
    return Asset::Url::JoinPath(Entry().FirstServerUrl(), GetPlatformForVersionCheck() + tail);
}

::Engine::Coroutine GameLaunch::CheckVersionRoutine()
{
    while (true)
    {
        // Counted down before the request, so the limit is the number of requests and not of
        // repeats. With a limit of 3, failures leave 2, 1 and 0; the first two wait one second and
        // try again, the third gives up.
        --checkVersionRetryTimes;
        const std::string url = ServerUrl(CheckVersionApi);
        if (!IsHttpUrl(url))
        {
            OnCheckVersionFailure("The version file's URL must be http or https.");
            co_return;
        }
        auto request = std::make_shared<::Engine::WebRequest>(url);
        request->SetTimeout(HttpRequestTimeout);
        // The handler collects the body and stops at the given size, so an oversized answer cannot
        // fill memory. The local pointer keeps the handler available after m_Request is reset
        // below.
        const auto received = KTOV_Lumen::Slot::CappedBody::Make(VersionInfo::kMaxBytes);
        request->SetDownloadHandler(received);
        // Kept in the member as well, so OnDestroy can abort a request that is still running while
        // this coroutine waits.
        m_Request = request;
        request->SendWebRequest();
        // Named first: a temporary holding a std::function inside co_await is destroyed twice by
        // the compiler this project builds with.
        ::Engine::WaitUntil done{[request] { return request->isDone(); }};
        co_await std::move(done);
        m_Request.reset();
        // Tested before the result, so an oversized file is reported as such and is not downloaded
        // again by the retry branch below.
        if (received->exceeded)
        {
            OnCheckVersionFailure("The version file is too large.");
            co_return;
        }
        if (request->result() != ::Engine::WebRequest::Result::Success)
        {
            // Just a failed request is worth another try. An empty, oversized or malformed file
            // ends the check at once, since the server did answer and asking again would most
            // likely bring the same file.
            if (checkVersionRetryTimes > 0)
            {
                co_await ::Engine::WaitForSeconds{1};
                continue;
            }
            ::Engine::Debug::LogWarning("version check: max retry times have reached");
            OnCheckVersionFailure(request->error());
            co_return;
        }
        const std::string body(received->body.begin(), received->body.end());
        if (body.empty())
        {
            OnCheckVersionFailure("");
            co_return;
        }
        std::optional<VersionInfo> info;
        // Parse signals a malformed file with a FormatException. Catching it here turns it into an
        // ordinary check failure with a report and a panel, instead of an exception leaving the
        // coroutine.
        try
        {
            info = VersionInfo::Parse(body);
        }
        catch (const KC::FormatException& e)
        {
            OnCheckVersionFailure(e.what());
            co_return;
        }
        OnVersionChecked(std::move(*info));
        co_return;
    }
}

void GameLaunch::OnVersionChecked(VersionInfo info)
{
    version = info;
    Asset::IAssetModule* module = Assets().Module();
    if (!module)
    {
        throw InvalidOperationException("The asset manager has no module.");
    }
    // The bundle version is set once: a later check (Init again from Lua) keeps the first.
    std::optional<std::string> current;
    // BundleVersion throws while no version is set, so the exception is the expected answer on the
    // first check and leaves current empty. Without the catch, the first launch would stop here.
    try
    {
        current = module->BundleVersion();
    }
    catch (const InvalidOperationException&)
    {
    }
    if (!current)
    {
        module->SetBundleVersion(info.NewAppVersion);
    }
    else if (*current != info.NewAppVersion)
    {
        // For example, if the first check set "1.4.0" and a later one names "1.5.0", the module
        // keeps "1.4.0" and CheckResourceRoutine goes on building its URL from "1.4.0".
        KE::Log::Warning("[GameLaunch] The bundle version stays '" + *current + "'; the server now names '" +
                         info.NewAppVersion + "'.");
    }
    ::Engine::PlayerPrefs::SetInt("AppBundleVersion", info.AppBundleVersionNumber());

    const std::optional<DottedVersion> appVersion = DottedVersion::Parse(::Engine::Application::version());
    const std::optional<DottedVersion> forced = DottedVersion::Parse(info.ForceUpgradeAppVersion);
    if (!appVersion)
    {
        // The version comes from the app itself, so this is a fault of the build and not of the
        // server. It still ends in the same report and panel, as the comparison below cannot be
        // made without it.
        OnCheckVersionFailure("The app's own version '" + ::Engine::Application::version() +
                              "' is not a dotted version.");
        return;
    }
    // The comparison includes equality: with a forced version of 1.2.0, apps 1.1.9 and 1.2.0 must
    // be upgraded and 1.2.1 may go on. The server therefore names the last version that is
    // refused, not the first that is accepted.
    if (*appVersion <= *forced)
    {
        if (::Engine::GameObject* panel = m_forceUpdateGO.Get())
        {
            panel->SetActive(true);
        }
        else
        {
            throw InvalidOperationException("GameLaunch has no force-update panel (m_forceUpdateGO).");
        }
        // The launch ends here while the panel is shown: neither success nor failure is called,
        // and no resource check is started.
        return;
    }
    OnCheckVersionSuccess();
}

// The final stop of the version check. Unlike OnCheckResFailure it offers no retry dialog; the
// automatic repeats were already made in CheckVersionRoutine where they apply.
void GameLaunch::OnCheckVersionFailure(const std::string& error)
{
    Entry().SendLoginErrorLogData(error);
    KE::Log::Warning("[GameLaunch OnCheckVersionFailure] error message: [" + error + "].");
    ShowNetWorkError();
}

// Also called directly by InitRoutine when the version check is skipped, so it must not rely on
// anything OnVersionChecked has set.
void GameLaunch::OnCheckVersionSuccess()
{
    checkResourceRetryTimes = CHECK_Resource_MAX_RETRY_TIMES;
    BeginResourceCheck();
}

void GameLaunch::BeginResourceCheck()
{
    StartCoroutine(CheckResourceRoutine());
}

::Engine::Coroutine GameLaunch::CheckResourceRoutine()
{
    // With the check skipped, no request is made and m_ResourceUpdateInfo keeps what it already
    // holds, such as the values from the scene. CheckUpdate later builds its index info from those
    // values.
    if (m_SkipResourceChecking)
    {
        OnCheckResSuccess();
        co_return;
    }
    while (true)
    {
        --checkResourceRetryTimes;
        std::string url;
        try
        {
            // Inside the try because BundleVersion throws when no version has been set. That can
            // happen when the version check was skipped, and it then ends in the network-error
            // panel.
            url = ServerUrl("/" + Assets().Module()->BundleVersion() + CheckResApi);
        }
        catch (const InvalidOperationException& e)
        {
            FailToNetworkError(std::string("The resource check needs the bundle version: ") + e.what());
            co_return;
        }
        if (!IsHttpUrl(url))
        {
            FailToNetworkError("The resource update info's URL must be http or https.");
            co_return;
        }
        KE::Log::Info("Check resources with URL: " + url);
        auto request = std::make_shared<::Engine::WebRequest>(url);
        request->SetTimeout(HttpRequestTimeout);
        const auto received = KTOV_Lumen::Slot::CappedBody::Make(kMaxResourceUpdateInfoBytes);
        request->SetDownloadHandler(received);
        m_Request = request;
        request->SendWebRequest();
        // Named first: a temporary holding a std::function inside co_await is destroyed twice by
        // the compiler this project builds with.
        ::Engine::WaitUntil done{[request] { return request->isDone(); }};
        co_await std::move(done);
        m_Request.reset();
        const bool answered = request->result() == ::Engine::WebRequest::Result::Success;
        // The body is taken just from a successful answer; a failed request may have received part
        // of one, which must not be parsed.
        const std::string body = answered ? std::string(received->body.begin(), received->body.end()) : "";
        // A body with a zero byte is handled like a failed request and fetched again. Text without
        // one but in the wrong form is not: it goes to the parser below and fails without a retry.
        // An empty body counts as readable here and is refused by the parser.
        const bool readable = answered && body.find('\0') == std::string::npos;
        if (!readable)
        {
            if (checkResourceRetryTimes > 0)
            {
                co_await ::Engine::WaitForSeconds{1};
                continue;
            }
            ::Engine::Debug::LogWarning("resource check: max retry times have reached");
            // An answered request has no error text of its own, so an unreadable body is reported
            // with an empty string.
            OnCheckResFailure(answered ? std::string() : request->error());
            co_return;
        }
        // The parser needs at least three fields separated by spaces. "57 20480 123456" gives an
        // index size of 20480 and a CRC of 123456. It writes both values or neither, so a refused
        // body leaves m_ResourceUpdateInfo unchanged.
        if (!ReadResourceUpdateInfo(body, m_ResourceUpdateInfo))
        {
            FailToNetworkError("The resource update info is not '<version> <index size> <index CRC-32>'.");
            co_return;
        }
        // The numbers may parse and still be refused: the info object reports values it cannot
        // accept with an ArgumentException. Another request is not made for that.
        try
        {
            const Asset::AssetIndexRemoteFileInfo info(m_ResourceUpdateInfo.InternalResourceVersion,
                                                       m_ResourceUpdateInfo.IndexCrc32,
                                                       m_ResourceUpdateInfo.IndexFileSize);
            // The result is used for the funnel alone, where it decides whether steps 4 and 5 are
            // reported. CheckUpdate runs whichever way it turns out.
            m_CheckNeedUpdate = Assets().CheckNeedUpdate(info);
        }
        catch (const KC::ArgumentException& e)
        {
            FailToNetworkError(std::string("The remote index info is not usable: ") + e.what());
            co_return;
        }
        OnCheckResSuccess();
        co_return;
    }
}

// Reached after the automatic retries are used up. Confirming the dialog refills the counter and
// starts a new round; without the refill, the first failure of that round would already be the
// last.
void GameLaunch::OnCheckResFailure(const std::string& error)
{
    Entry().SendLoginErrorLogData(error);
    KE::Log::Warning("[GameLaunch OnCheckResFailure] error message: [" + error + "].");
    ShowRetryDialog(12, 13, 8, 6,
                    [](GameLaunch& launch)
                    {
                        launch.checkResourceRetryTimes = CHECK_Resource_MAX_RETRY_TIMES;
                        launch.BeginResourceCheck();
                    });
}

// Both the finished check and the skipped one arrive here. Prepare answers through the callbacks,
// so the launch goes on in OnPrepareSuccess or OnPrepareFailure.
void GameLaunch::OnCheckResSuccess()
{
    SetStatus(::GameLaunchStatus::PreparingAssets);
    SendProgressEvent(0, false);
    Entry().SendLoginLogData(3);
    ::Engine::Ref<GameLaunch> self(this);
    KE::Asset::AssetManagerPrepareCallbackSet callbacks;
    callbacks.OnSuccess = [self](const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->OnPrepareSuccess();
        }
    };
    callbacks.OnFailure = [self](const std::string& error, const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->OnPrepareFailure(error);
        }
    };
    Assets().Prepare(callbacks, std::any());
}

void GameLaunch::OnPrepareFailure(const std::string& error)
{
    // Reported before the throw, since nothing after the throw would run. This failure has no
    // dialog or retry.
    Entry().SendLoginErrorLogData(error);
    throw InvalidOperationException("AssetManager failed to prepare with error message " + error + ".");
}

void GameLaunch::OnPrepareSuccess()
{
    SetStatus(::GameLaunchStatus::CheckingAssetUpdate);
    SendProgressEvent(0, false);
    // Funnel steps 4 and 5 are sent just when the resource check found an update, while steps 1,
    // 2, 3 and 6 do not depend on it. A gap in the numbers is therefore normal for a player whose
    // resources are current.
    if (m_CheckNeedUpdate)
    {
        Entry().SendLoginLogData(4);
    }
    CheckUpdate();
}

// Builds the info from m_ResourceUpdateInfo on each call, because it is also the retry dialog's
// action and because a skipped resource check has not tested these values before.
void GameLaunch::CheckUpdate()
{
    std::optional<Asset::AssetIndexRemoteFileInfo> info;
    try
    {
        info.emplace(m_ResourceUpdateInfo.InternalResourceVersion, m_ResourceUpdateInfo.IndexCrc32,
                     m_ResourceUpdateInfo.IndexFileSize);
    }
    catch (const KC::ArgumentException& e)
    {
        FailToNetworkError(std::string("The remote index info is not usable: ") + e.what());
        return;
    }
    ::Engine::Ref<GameLaunch> self(this);
    Asset::UpdateCheckCallbackSet callbacks;
    callbacks.OnSuccess = [self](const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->OnCheckUpdateSuccess();
        }
    };
    callbacks.OnFailure = [self](const std::string& error, const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->OnCheckUpdateFailure(error);
        }
    };
    Assets().CheckUpdate(&*info, callbacks, std::any());
}

void GameLaunch::OnCheckUpdateFailure(const std::string& error)
{
    Entry().SendLoginErrorLogData(error);
    KE::Log::Warning("AssetManager failed to do update checking with error message [" + error + "].");
    ShowRetryDialog(3, 7, 8, 6, [](GameLaunch& launch) { launch.CheckUpdate(); });
}

void GameLaunch::OnCheckUpdateSuccess()
{
    UpdateCommonResources();
}

// Handles group 0, the common resources, and is the restart point after any failed group download.
// On a retry, a group that is up to date by then is passed over, so the launch moves on to the
// language group.
void GameLaunch::UpdateCommonResources()
{
    Asset::IResourceUpdater* updater = Assets().ResourceUpdater();
    if (!updater)
    {
        throw InvalidOperationException("The asset manager has no resource updater.");
    }
    try
    {
        if (updater->GetResourceGroupStatus(0) == Asset::ResourceGroupStatus::UpToDate)
        {
            StartCoroutine(CommonResourceUpdatedRoutine());
            return;
        }
    }
    catch (const KC::ArgumentException& e)
    {
        // An index that lacks the group makes the status query throw. A retry could not help with
        // that, so it ends in the network-error panel.
        FailToNetworkError(std::string("The asset index has no common resource group: ") + e.what());
        return;
    }
    SetStatus(::GameLaunchStatus::DoingAssetUpdate);
    SendProgressEvent(0, false);
    // Called before the group starts, because OnUpdateSingleResourceSuccess calls AddDownLoadInfo
    // for the files as they finish.
    Entry().StartDownLoadInfo();
    StartUpdatingGroup(0, "start...熱更新開始----------------------------",
                       &GameLaunch::OnCommonResourcesUpdated);
}

// Shared by the common and the language group. The two differ in the group id, the log line and
// the member function that takes over once the whole group has succeeded; failures go to the same
// handlers for both.
void GameLaunch::StartUpdatingGroup(int groupId, const char* startLog, void (GameLaunch::*onAllSuccess)())
{
    Asset::IResourceUpdater* updater = Assets().ResourceUpdater();
    const std::shared_ptr<Asset::ResourceGroupUpdateSummary> summary =
        updater->GetResourceGroupUpdateSummary(groupId);
    // Must be set before the group starts, as the progress handlers divide by it. Without a
    // summary it is 0, and SendProgressEvent deals with the quotient that results.
    m_CommonResourceGroupSizeToUpdate = summary ? summary->RemainingSize() : 0;
    KE::Log::Info(startLog);

    ::Engine::Ref<GameLaunch> self(this);
    Asset::ResourceGroupUpdateCallbackSet callbacks;
    callbacks.OnSingleSuccess = [self](const std::string& path, int64_t size, const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->OnUpdateSingleResourceSuccess(path, size);
        }
    };
    callbacks.OnSingleFailure = [self](const std::string& path, const std::string& error, const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->OnUpdateSingleResourceFailure(path, error);
        }
    };
    callbacks.OnSingleProgress = [self](const std::string& path, int64_t updated, int64_t, const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->OnUpdateSingleResourceProgress(path, updated);
        }
    };
    callbacks.OnAllFailure = [self](const std::string& error, const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->OnUpdateAllResourcesFailure(error);
        }
    };
    // onAllSuccess is captured next to the Ref, and the pointer to member is called on the object
    // just after the test for null.
    callbacks.OnAllSuccess = [self, onAllSuccess](const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            (launch->*onAllSuccess)();
        }
    };
    updater->StartUpdatingResourceGroup(groupId, callbacks, summary);
}

void GameLaunch::OnCommonResourcesUpdated()
{
    KE::Log::Info("start...熱更新完成----------------------------");
    StartCoroutine(CommonResourceUpdatedRoutine());
}

void GameLaunch::OnLanguageResourcesUpdated()
{
    KE::Log::Info("start...语言包更新完成----------------------------");
    StartCoroutine(LanguageResourceUpdatedRoutine());
}

void GameLaunch::OnUpdateSingleResourceProgress(const std::string& resourcePath, int64_t updatedSize)
{
    // The callback gives the file's running total, not the new bytes, so the last total of each
    // path is remembered and just the difference is added. Reports of 300 and then 500 add 300 and
    // then 200. A path seen for the first time starts at 0.
    int64_t& recorded = m_DownloadResourceProgressDict[resourcePath];
    m_CommonResourceGroupSizeDownloaded += updatedSize - recorded;
    recorded = updatedSize;
    SendProgressEvent(static_cast<float>(m_CommonResourceGroupSizeDownloaded) /
                          static_cast<float>(m_CommonResourceGroupSizeToUpdate),
                      false);
}

// Adds no bytes to the downloaded size: OnUpdateSingleResourceProgress has counted them already,
// and adding totalSize would count the file twice.
void GameLaunch::OnUpdateSingleResourceSuccess(const std::string& resourcePath, int64_t totalSize)
{
    ++m_UpdatedResourceCount;
    Entry().AddDownLoadInfo(resourcePath, totalSize);
}

void GameLaunch::OnUpdateSingleResourceFailure(const std::string& resourcePath, const std::string& error)
{
    KE::Log::Warning("[GameLaunch OnUpdateSingleResourceFailure] Failed to update resource '" + resourcePath +
                     "'. Error message: '" + error + "'.");
    // Taken off once: the record drops to 0, so a second failure or a retry's progress of the same
    // file starts from nothing instead of counting the lost bytes again.
    const auto found = m_DownloadResourceProgressDict.find(resourcePath);
    if (found != m_DownloadResourceProgressDict.end())
    {
        // With 500 bytes downloaded in total, 300 of them from this file, the total falls to 200.
        // If a retry then reports 100 for the file, the total becomes 300.
        m_CommonResourceGroupSizeDownloaded -= found->second;
        found->second = 0;
    }
    // One failed file changes the status but does not stop the launch by itself. The dialog comes
    // from OnUpdateAllResourcesFailure, when the updater gives up on the group.
    SetStatus(::GameLaunchStatus::DoingAssetFailed);
    SendProgressEvent(static_cast<float>(m_CommonResourceGroupSizeDownloaded) /
                          static_cast<float>(m_CommonResourceGroupSizeToUpdate),
                      false);
    Entry().SendLoginErrorLogData(error);
}

void GameLaunch::OnUpdateAllResourcesFailure(const std::string& error)
{
    KE::Log::Info("start...熱更新失敗----------------------------");
    Entry().SendLoginErrorLogData(error);
    // The retry begins with the common group even when the language group failed.
    // UpdateCommonResources finds the common group up to date in that case and leads back to the
    // language group.
    ShowRetryDialog(3, 7, 8, 6, [](GameLaunch& launch) { launch.UpdateCommonResources(); });
}

::Engine::Coroutine GameLaunch::CommonResourceUpdatedRoutine()
{
    KE::Log::Info("Common resource updated.");
    // The wait lets the updater's OnAllSuccess callback return before the language group is
    // queried and started on the same updater.
    co_await ::Engine::NextFrame{};
    UpdateLanguageResources();
}

void GameLaunch::UpdateLanguageResources()
{
    // The group id is stored as text in the current language's data. A missing entry and a text
    // that is no integer are treated alike, with the missing one shown as '' in the message.
    const std::optional<std::string> groupText = LangManager::GetCurBaseData("GroupId");
    const std::optional<int> groupId = groupText ? ParseDecimalField<int>(*groupText) : std::nullopt;
    if (!groupId)
    {
        FailToNetworkError("The current language's GroupId '" + groupText.value_or("") +
                           "' is not an integer.");
        return;
    }
    Asset::IResourceUpdater* updater = Assets().ResourceUpdater();
    try
    {
        if (updater->GetResourceGroupStatus(*groupId) == Asset::ResourceGroupStatus::UpToDate)
        {
            StartCoroutine(LanguageResourceUpdatedRoutine());
            return;
        }
    }
    catch (const KC::ArgumentException& e)
    {
        FailToNetworkError(std::string("The asset index has no group of the current language: ") + e.what());
        return;
    }
    SetStatus(::GameLaunchStatus::DoingAssetUpdate);
    SendProgressEvent(0, false);
    // The same failure handler and progress counters serve this group as the common one; success
    // leads to LanguageResourceUpdatedRoutine instead.
    StartUpdatingGroup(*groupId, "start...更新语言包開始----------------------------",
                       &GameLaunch::OnLanguageResourcesUpdated);
}

::Engine::Coroutine GameLaunch::LanguageResourceUpdatedRoutine()
{
    KE::Log::Info("Language resource updated.");
    co_await ::Engine::NextFrame{};
    LoadScreenSafeAreaAdaptionConfig();
}

// The last step before Lua, reached whether the language group was downloaded or already up to
// date. StartUpLua is called from the success callback, so Lua is not prepared unless this
// configuration has loaded.
void GameLaunch::LoadScreenSafeAreaAdaptionConfig()
{
    SetStatus(::GameLaunchStatus::LoadingAssets);
    SendProgressEvent(0, false);
    if (m_CheckNeedUpdate)
    {
        Entry().SendLoginLogData(5);
    }
    ::Engine::Ref<GameLaunch> self(this);
    Asset::LoadAssetCallbackSet callbacks;
    callbacks.OnSuccess = [self](const std::shared_ptr<Asset::IAssetAccessor>& accessor, const std::any&)
    {
        GameLaunch* launch = self.Get();
        if (!launch)
        {
            return;
        }
        KE::Log::Info("[GameLaunch OnLoadScreenSafeAreaAdaptionConfigAssetSuccess]");
        auto* config = KE::Asset::AssetObjectHandle::Get<KTOV_Lumen::Slot::ScreenSafeAreaAdaptionConfigAsset>(
            accessor->AssetObject());
        KTOV_Lumen::Slot::ScreenSafeAreaAdaptionManager* manager = Entry().ScreenSafeAreaAdaptionManager();
        // Loading can succeed with an asset of another type, which leaves config null. Both cases
        // are caught before the accessor is stored, so a failed attempt keeps nothing.
        if (!config || !manager)
        {
            launch->FailToNetworkError(!config
                                           ? "The safe-area configuration '" + accessor->AssetPath() +
                                                 "' is not a ScreenSafeAreaAdaptionConfigAsset."
                                           : std::string("GameEntry has no ScreenSafeAreaAdaptionManager."));
            return;
        }
        // The accessor stays loaded: the manager keeps using the configuration.
        launch->m_SafeAreaConfigAccessor = accessor;
        manager->RefreshConfigAsset(config);
        launch->StartUpLua();
    };
    callbacks.OnFailure =
        [self](const std::shared_ptr<Asset::IAssetAccessor>&, const std::string& error, const std::any&)
    {
        if (GameLaunch* launch = self.Get())
        {
            launch->FailToNetworkError("The safe-area configuration '" +
                                       launch->m_ScreenSafeAreaAdaptionConfigAssetPath +
                                       "' did not load: " + error);
        }
    };
    // LoadAsset can fail in two ways: by throwing at once, which is caught here, or later through
    // OnFailure. Both must end in the network-error panel, or the launch would stand still without
    // a message.
    try
    {
        Assets().LoadAsset(m_ScreenSafeAreaAdaptionConfigAssetPath, callbacks, std::any());
    }
    catch (const KC::Exception& e)
    {
        FailToNetworkError(std::string("The safe-area configuration did not load: ") + e.what());
    }
}

void GameLaunch::StartUpLua()
{
    KE::Log::Info("start... StartUpLua Lua邏輯準備  " + SecondsSinceStart());
    SetStatus(::GameLaunchStatus::StartingUpLuaManager);
    SendProgressEvent(0, false);
    Entry().SendLoginLogData(6);
    GameEntry& entry = Entry();
    if (::TableManager* tables = entry.TableManager(); tables && entry.AssetExtension())
    {
        // Set before the scripts are loaded, so the table is in place by the time Lua code runs.
        // The step is passed over if either the table manager or the extension is missing.
        entry.AssetExtension()->SetAssetTable(&tables->GetTable<rawdata::asset_conf>());
    }
    LuaManager* lua = LuaManager::Instance();
    // The source is given a function, not a pointer, so the manager is looked up on each use and
    // the answer is null once the GameEntry is gone. This and the key provider must be set before
    // LoadLuaScripts starts to read scripts.
    lua->SetScriptAssetSource(std::make_shared<AssetManagerScriptSource>(
        []() -> KE::Asset::IAssetManager*
        {
            GameEntry* current = GameEntry::Instance();
            return current ? current->AssetManager() : nullptr;
        }));
    lua->SetScriptKeyProvider(&DataUtils::GetBundleEncryptData);
    ::Engine::Ref<GameLaunch> self(this);
    lua->LoadLuaScripts(
        LuaManager::LuaFileListFileName,
        [self]
        {
            if (GameLaunch* launch = self.Get())
            {
                KE::Log::Info("[GameLaunch OnLoadLuaScriptsSuccess]  " + SecondsSinceStart());
                // Just raises the flag. The scripts may be ready before the launch screen has
                // finished its loading display, and Update waits for both.
                launch->canStartLua = true;
            }
        },
        [self](int loaded, int total)
        {
            if (GameLaunch* launch = self.Get())
            {
                // For example, 30 of 120 scripts gives 0.25. A total of 0 with nothing loaded
                // gives NaN, which SendProgressEvent turns into 0.
                launch->SendProgressEvent(static_cast<float>(loaded) / static_cast<float>(total), false);
            }
        },
        [self](const std::string& error)
        {
            if (self.Get())
            {
                Entry().SendLoginErrorLogData(error);
                throw InvalidOperationException("Fail to load lua scripts. Inner error: '" + error + "'.");
            }
        });
}

// Polls each frame for two conditions that finish independently: the scripts are loaded, and the
// launch screen says its loading is done. Until the first holds, it costs a single test.
void GameLaunch::Update()
{
    if (!canStartLua)
    {
        return;
    }
    GameEntry* entry = GameEntry::Instance();
    ::UILaunch* screen = entry ? entry->UILaunch() : nullptr;
    if (screen && screen->IsLaunchLoadingFinished())
    {
        // Cleared before StartLua, so the next frame cannot start Lua a second time, even if
        // StartLua throws.
        canStartLua = false;
        KE::Log::Info("start... StartUpLua lua測邏輯初始化");
        StartLua();
    }
}

// Described to Lua too, so it may be called without going through Update; that is why it clears
// the flag itself.
void GameLaunch::StartLua()
{
    canStartLua = false;
    KE::Log::Info("[GameLaunch StartLua]  Start ================== " + SecondsSinceStart());
    LuaManager* lua = LuaManager::Instance();
    // The order matters: OnInit prepares the Lua side, and StartGame then runs the game on it. The
    // status becomes End after both have returned, so listeners do not see the launch as finished
    // too early.
    lua->OnInit();
    KE::Log::Info("[GameLaunch StartLua] StartGame Start " + SecondsSinceStart());
    lua->StartGame();
    KE::Log::Info("[GameLaunch StartLua] StartGame End " + SecondsSinceStart());
    CustomDataStruct::Helper::Startup();
    UINoticeTip::Instance()->DestroySelf();
    SetStatus(::GameLaunchStatus::End);
    SendProgressEvent(0, false);
    KE::Log::Info("[GameLaunch StartLua]  End ================== " + SecondsSinceStart());
}

// Changes the field and tells no one. Callers follow it with SendProgressEvent, which is what
// listeners receive.
void GameLaunch::SetStatus(::GameLaunchStatus status)
{
    m_Status = status;
}

void GameLaunch::SendProgressEvent(float progressInStatus, bool immediately)
{
    // NaN (nothing to download yet) counts as 0; anything outside 0..1 is cut to it.
    if (!(progressInStatus >= 0))
    {
        // Comparisons with NaN are false, so the negated test catches it; written as
        // progressInStatus < 0 it would let NaN through to the listeners. 0 of 0 bytes thus gives
        // 0, while 300 of 0 bytes is infinity and is cut to 1 below.
        progressInStatus = 0;
    }
    else if (progressInStatus > 1)
    {
        progressInStatus = 1;
    }
    GameEntry& entry = Entry();
    KE::IRefPoolManager* pools = entry.RefPoolManager();
    KE::IEventManager* events = entry.EventManager();
    if (!pools || !events)
    {
        throw InvalidOperationException("GameEntry has no reference-pool or event manager.");
    }
    // The arguments come from a pool to save an allocation per event, so they may hold values of
    // an earlier use and all three fields are set below. Ownership passes to the event manager
    // with the move.
    std::unique_ptr<GameLaunchProgressEventArgs> args =
        pools->GetOrAdd<GameLaunchProgressEventArgs>()->Acquire();
    args->GameLaunchStatus = m_Status;
    args->CurrentStatusProgress = progressInStatus;
    args->Immediately = immediately;
    // The sender is wrapped as a GameLaunch*, so a listener has to cast the std::any to exactly
    // that pointer type.
    events->SendEvent(std::any(this), std::move(args));
}

// The common end for conditions that a retry would not cure, such as a malformed answer or a
// missing group. It reports, logs and shows the panel but does not throw, so the caller has to
// return by itself.
void GameLaunch::FailToNetworkError(const std::string& reason)
{
    Entry().SendLoginErrorLogData(reason);
    KE::Log::Warning("[GameLaunch] The launch cannot go on: " + reason);
    ShowNetWorkError();
}

// The action is a plain function pointer, so the lambdas passed in cannot capture anything. They
// get the launch as an argument, after the Ref has been tested, and so cannot hold on to a
// destroyed object.
void GameLaunch::ShowRetryDialog(int titleId, int contentId, int confirmId, int cancelId,
                                 void (*onConfirm)(GameLaunch& launch))
{
    ::TextManager* texts = Entry().TextManager();
    if (!texts)
    {
        throw InvalidOperationException("GameEntry has no TextManager.");
    }
    SimpleDialogData data;
    data.Title = texts->GetText(titleId);
    data.Content = texts->GetText(contentId);
    // The cancel button is offered in the editor; elsewhere the dialog has the confirm button
    // alone, so retrying is the one choice it gives. The cancel text and action are filled in for
    // both modes.
    data.Mode =
        ::Engine::Application::isEditor() ? SimpleDialogMode::TwoButtons : SimpleDialogMode::OneConfirmButton;
    data.ConfirmText = texts->GetText(confirmId);
    data.CancelText = texts->GetText(cancelId);
    ::Engine::Ref<GameLaunch> self(this);
    data.OnClickConfirmButton = [self, onConfirm]
    {
        if (GameLaunch* launch = self.Get())
        {
            onConfirm(*launch);
        }
    };
    data.OnClickCancelButton = []
    {
        if (GameEntry* current = GameEntry::Instance())
        {
            current->QuitGame();
        }
    };
    SimpleDialog::Show(data, false);
}

// Shows the panel and nothing more: the status stays at the stage that failed, and no progress
// event is sent.
void GameLaunch::ShowNetWorkError()
{
    ::Engine::GameObject* panel = m_errorDialog.Get();
    if (!panel)
    {
        throw InvalidOperationException("GameLaunch has no network-error panel (m_errorDialog).");
    }
    panel->SetActive(true);
}

void GameLaunch::OnNetWorkError()
{
    GameUtility::AppQuit();
}
