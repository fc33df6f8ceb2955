// UILaunch: the splash and logo steps, the stage mapping of the launch's progress, the bar's texts
// and the debug menu.
#include "kestrel/game/UILaunch.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <locale>

#include "kestrel/engine/audio/AudioSource.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Dropdown.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SaturatingCast.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/IEventManager.h"
#include "kestrel/framework/core/engine/IRefPoolManager.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/game/GameLaunchProgressEventArgs.h"
#include "kestrel/game/GameUtility.h"
#include "kestrel/game/LangChangeEventArgs.h"
#include "kestrel/game/LangManager.h"
#include "kestrel/online/NativeAppMarket.h"
#include "kestrel/platform/AnimationState.h"
#include "kestrel/platform/SkeletonGraphic.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/ui/SkeletonGraphicExtension.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "kestrel/ui/SpineController.h"

using KTOV_Lumen::Slot::GameEntry;
using KTOV_Lumen::Slot::SkeletonGraphicExtension;
using VEX::Kestrel::Core::OnHearEvent;

namespace
{

// Drives the launch screen from splash to full bar. StartUpSlash runs the splash, which starts the
// loading view and the logo; the logo's end is noted on the bar. Meanwhile progress events are
// mapped through m_Stages onto the bar, and LateUpdate refreshes the percentage and the animated
// loading text. In debug builds m_IsActiveDebugBtn holds the launch back until a server has been
// chosen, and the choices are kept in PlayerPrefs under the keys below.
constexpr const char* kSelectServerUrlKey = "select_server_url";
constexpr const char* kDebugServerNameKey = "debug_server_name";
constexpr const char* kSelfServerUrlKey = "self_server_url";
constexpr const char* kPreRelease = "PreRelease";
constexpr const char* kLoadingTextId = "1034";
// Seconds between two steps of the dots, compared with the summed delta time in LateUpdate.
constexpr float kLoadingTextInterval = 0.5f;

// The value rounded to two decimals (ties to even) and written with exactly two: "0.50".
std::string TwoDecimals(float value)
{
    // A float times 100 is exact in double, so the tie test sees the float's own value.
    const double hundredths = std::nearbyint(static_cast<double>(value) * 100.0);
    // Large enough for any finite float: the biggest has 39 digits before the point, so with sign,
    // point and two decimals it needs 43 characters.
    char text[64];
    // to_chars ignores the locale, so the separator is a point. For 0.125 the hundredths are 12.5,
    // which round to the even 12 and give "0.12".
    const auto result =
        std::to_chars(text, text + sizeof(text), hundredths / 100.0, std::chars_format::fixed, 2);
    // to_chars writes no terminating zero, so the end of the text has to come from result.ptr.
    return std::string(text, result.ptr);
}

// A language without this text yields an empty string, and the callers then show the dots alone.
std::string LoadingText()
{
    return LangManager::GetCurText(kLoadingTextId).value_or(std::string());
}

}  // namespace

// One member list serves both the scene loader and the script layer. The strings are the names
// under which the fields are found, so renaming a C++ member must not change its string.
template <class D>
void UILaunch::Describe(D& d)
{
    d.template Base<::Engine::ScriptBehaviour>();
    d.Field("m_SlotProgressBar", &UILaunch::m_SlotProgressBar)
        .Field("m_percentageValue", &UILaunch::m_percentageValue)
        .Field("m_IsActiveDebugBtn", &UILaunch::m_IsActiveDebugBtn)
        .Field("m_DebugBtn", &UILaunch::m_DebugBtn)
        .Field("m_ServerUrlBtn", &UILaunch::m_ServerUrlBtn)
        .Field("m_ClearCacheBtn", &UILaunch::m_ClearCacheBtn)
        .Field("m_LangSelectDD", &UILaunch::m_LangSelectDD)
        .Field("forceUpdate", &UILaunch::forceUpdate)
        .Field("netWorkError", &UILaunch::netWorkError)
        .Field("m_Stages", &UILaunch::m_Stages,
               [](auto& stage)
               {
                   // Describes the fields of one element of the list, since Stage has no Describe
                   // of its own.
                   stage.Field("GameLaunchStatus", &Stage::GameLaunchStatus)
                       .Field("StartingProgress", &Stage::StartingProgress);
               })
        .Field("_startTimeMS", &UILaunch::_startTimeMS)
        .Field("m_LoginAudio", &UILaunch::m_LoginAudio)
        .Field("m_SelfUrl", &UILaunch::m_SelfUrl)
        .Field("loadingFormat", &UILaunch::loadingFormat)
        .Field("dynamicFormat", &UILaunch::dynamicFormat)
        .Field("spineController", &UILaunch::spineController)
        .Field("uiRoot", &UILaunch::uiRoot)
        .Field("newLoadingView", &UILaunch::newLoadingView)
        .Field("logSkeleton", &UILaunch::logSkeleton);
}

// The template body lives in this source file, so each describer type used elsewhere needs an
// explicit instantiation here, or the link fails.
template void UILaunch::Describe(::Engine::ComponentTypeBuilder<UILaunch>&);
template void UILaunch::Describe(Script::LuaDescriber<UILaunch>&);

void UILaunch::Start()
{
    StartCoroutine(StartRoutine());
}

::Engine::Coroutine UILaunch::StartRoutine()
{
    // From here on numbers formatted on the main thread use "." whatever the device's language.
    std::locale::global(std::locale::classic());
    if (::Engine::Button* button = forceUpdate.Get())
    {
        button->onClick().AddListener(&NativeAppMarket::OpenAppStore);
    }
    if (::Engine::Button* button = netWorkError.Get())
    {
        button->onClick().AddListener(&GameUtility::AppQuit);
    }
    // GameEntry is looked up a frame after Start, so one that appears during that frame is still
    // found. Progress events sent before this point are not received.
    co_await ::Engine::NextFrame{};
    GameEntry* entry = GameEntry::Instance();
    if (entry != nullptr && entry->EventManager() != nullptr)
    {
        entry->EventManager()->AddEventListener(GameLaunchProgressEventArgs::TheEventId(),
                                                OnHearEvent(this, &UILaunch::OnGameLaunchProgress));
        // Remembers that the listener really was added; OnDestroy may run before the frame has
        // passed, or there may have been no event manager.
        m_ListenerAdded = true;
    }
}

void UILaunch::OnDestroy()
{
    GameEntry* entry = GameEntry::Instance();
    if (m_ListenerAdded && entry != nullptr && entry->EventManager() != nullptr)
    {
        // The handler is built anew, so it must name the same object and method as the one passed
        // to AddEventListener in StartRoutine.
        entry->EventManager()->RemoveEventListener(GameLaunchProgressEventArgs::TheEventId(),
                                                   OnHearEvent(this, &UILaunch::OnGameLaunchProgress));
    }
    m_ListenerAdded = false;
    // The object can go away before the logo animation ends, and the logo would then still hold a
    // handler pointing to it. AnimationState is checked as well, because the logo may never have
    // been started.
    if (Platform::Spine::SkeletonGraphic* logo = logSkeleton.Get(); logo && logo->AnimationState())
    {
        logo->AnimationState()->RemoveComplete(
            Platform::Spine::TrackEntry::CompleteHandler(this, &UILaunch::OnLogoAnimationComplete));
    }
}

// The callback runs on the caller's stack, so if it throws, the splash is not started.
void UILaunch::StartUpSlash(std::function<void()> callback)
{
    if (callback)
    {
        callback();
    }
    StartCoroutine(SplashRoutine());
}

::Engine::Coroutine UILaunch::SplashRoutine()
{
    // Shown before the check below, because activeInHierarchy is false for anything under an
    // inactive parent.
    SetShown(uiRoot, true);
    if (KTOV_Lumen::Slot::SpineController* splash = spineController.Get();
        splash != nullptr && splash->gameObject()->activeInHierarchy())
    {
        splash->Play("idle", true);
    }
    co_await ::Engine::WaitForSeconds{1};

    if (::Engine::AudioSource* audio = m_LoginAudio.Get())
    {
        audio->Play();
    }
    if (::Engine::Animator* view = newLoadingView.Get())
    {
        view->Play("UILoading_Open");
    }
    // Started beside this routine and not awaited, so the logo does not wait for the loading
    // view's own frames.
    StartCoroutine(InitLoadingView());

    Platform::Spine::SkeletonGraphic* logo = logSkeleton.Get();
    if (logo == nullptr)
    {
        // The launch would wait for the logo for ever.
        throw VEX::Kestrel::Core::InvalidOperationException("UILaunch has no logo skeleton (logSkeleton).");
    }
    logo->gameObject()->SetActive(true);
    // Played once without looping; its completion is what calls OnLogoAnimationComplete.
    SkeletonGraphicExtension::PlaySpineAnimation(logo, "animation", false);
    logo->AnimationState()->AddComplete(
        Platform::Spine::TrackEntry::CompleteHandler(this, &UILaunch::OnLogoAnimationComplete));
}

void UILaunch::OnLogoAnimationComplete(Platform::Spine::TrackEntry* entry)
{
    // The bar is told first, so the launch learns that the logo has ended even when the logo
    // object is gone by now.
    if (KTOV_Lumen::Slot::SlotProgressBar* bar = m_SlotProgressBar.Get())
    {
        bar->launchLogoPlayEnd = true;
    }
    Platform::Spine::SkeletonGraphic* logo = logSkeleton.Get();
    if (logo == nullptr)
    {
        return;
    }
    // Spine raises Complete at the end of every loop, so the handler must go before the looping
    // "idle" starts; otherwise each loop would come back here and restart it.
    logo->AnimationState()->RemoveComplete(
        Platform::Spine::TrackEntry::CompleteHandler(this, &UILaunch::OnLogoAnimationComplete));
    SkeletonGraphicExtension::PlaySpineAnimation(logo, "idle", true);
}

::Engine::Coroutine UILaunch::InitLoadingView()
{
    // Runs before the bar is shown, so m_IsActiveDebugBtn already says whether the launch must
    // wait for a choice.
    SetUpDebugMenu();
    // The zero point for GetDurationTimeMSFromStart: with 2500 stored here and 7200 on the clock
    // later, it returns 4700.
    _startTimeMS = VEX::Kestrel::Core::SaturatingCast<int>(GameUtility::GetTimeMSFromGameStart());
    if (KTOV_Lumen::Slot::SlotProgressBar* bar = m_SlotProgressBar.Get())
    {
        bar->gameObject()->SetActive(true);
    }
    if (::Engine::InputField* field = m_SelfUrl.Get())
    {
        // Offers the address typed last time, which OnClickDebug stores for "TestCustom", or the
        // configured default when there is none.
        field->SetText(::Engine::PlayerPrefs::GetString(
            kSelfServerUrlKey, KTOV_Lumen::Slot::ClientConfig::DefaultSelfServerUrl()));
    }
    co_await ::Engine::NextFrame{};
    co_await ::Engine::NextFrame{};
}

// Picks the menu's opening state. Without the debug button everything is hidden and the server
// name is "Release". Otherwise a remembered "PreRelease" completes the menu at once, another
// remembered server goes straight to the game-server buttons, and with nothing remembered the
// update-server buttons come first.
void UILaunch::SetUpDebugMenu()
{
    GameEntry* entry = GameEntry::Instance();
    if (entry == nullptr || !entry->IsShowDebugButton())
    {
        m_IsActiveDebugBtn = false;
        ::Engine::PlayerPrefs::SetString(kDebugServerNameKey, "Release");
        SetShown(m_ClearCacheBtn, false);
        if (::Engine::Dropdown* selector = m_LangSelectDD.Get())
        {
            selector->gameObject()->SetActive(false);
        }
        SetShown(m_DebugBtn, false);
        SetShown(m_ServerUrlBtn, false);
        return;
    }

    // From here IsLaunchLoadingFinished answers false until SelectPreRelease, OnClickServer with
    // "PreRelease", or OnClickDebug clears the flag.
    m_IsActiveDebugBtn = true;
    SetShown(m_ClearCacheBtn, true);
    if (::Engine::Dropdown* selector = m_LangSelectDD.Get())
    {
        selector->gameObject()->SetActive(true);
        std::vector<std::string> names;
        for (const auto& name : LangManager::GetLangFullNameList())
        {
            // A language without a name keeps an empty row, so that row numbers still match the
            // indexes given to SetLangTypeByIndex.
            names.push_back(name.value_or(std::string()));
        }
        selector->ClearOptions();
        selector->AddOptions(names);
        // Set without notifying, so that showing the current language is not taken for a user's
        // choice and no language change event is sent.
        selector->SetValueWithoutNotify(LangManager::GetCurLangTypeIndex());
        selector->onValueChanged().AddListener(
            ::Engine::Dropdown::DropdownEvent::Listener(this, &UILaunch::OnLangSelected));
    }
    SetShown(m_DebugBtn, true);

    // "none" stands for no remembered server.
    const std::string saved = ::Engine::PlayerPrefs::GetString(kSelectServerUrlKey, "none");
    if (saved == kPreRelease)
    {
        SelectPreRelease(saved);
    }
    else if (saved != "none")
    {
        OnClickServer(saved);
    }
    else
    {
        // Undoes the line that showed the game-server buttons above, since an update server has to
        // be chosen first.
        SetShown(m_DebugBtn, false);
        SetShown(m_ServerUrlBtn, true);
    }
}

// Completes the menu without a second choice: both names are stored, all controls are hidden and
// the flag is cleared.
void UILaunch::SelectPreRelease(const std::string& serverName)
{
    ::Engine::PlayerPrefs::SetString(kSelectServerUrlKey, serverName);
    ::Engine::PlayerPrefs::SetString(kDebugServerNameKey, serverName);
    SetShown(m_ServerUrlBtn, false);
    SetShown(m_DebugBtn, false);
    SetShown(m_ClearCacheBtn, false);
    if (::Engine::Dropdown* selector = m_LangSelectDD.Get())
    {
        selector->gameObject()->SetActive(false);
    }
    m_IsActiveDebugBtn = false;
    if (GameEntry* entry = GameEntry::Instance())
    {
        // The address changes before CheckDebugVersion is called, so that the check finds the new
        // server in place.
        entry->ChangeDebugServerUrl(serverName);
    }
    if (GameLaunch* launch = GameLaunch::Instance())
    {
        launch->CheckDebugVersion();
    }
}

// The first of two choices. "PreRelease" needs no second one and clears the flag here; any other
// server shows the game-server buttons and leaves the flag set, so the launch waits for
// OnClickDebug. The stored name lets SetUpDebugMenu skip this step next time.
void UILaunch::OnClickServer(const std::string& serverName)
{
    ::Engine::PlayerPrefs::SetString(kSelectServerUrlKey, serverName);
    SetShown(m_ServerUrlBtn, false);
    if (serverName == kPreRelease)
    {
        SetShown(m_ClearCacheBtn, false);
        if (::Engine::Dropdown* selector = m_LangSelectDD.Get())
        {
            selector->gameObject()->SetActive(false);
        }
        ::Engine::PlayerPrefs::SetString(kDebugServerNameKey, serverName);
        m_IsActiveDebugBtn = false;
    }
    else
    {
        SetShown(m_DebugBtn, true);
    }
    if (GameEntry* entry = GameEntry::Instance())
    {
        // As in SelectPreRelease, the address must be switched before the version check starts.
        entry->ChangeDebugServerUrl(serverName);
    }
    if (GameLaunch* launch = GameLaunch::Instance())
    {
        launch->CheckDebugVersion();
    }
}

// The second choice. Clearing the flag lets IsLaunchLoadingFinished pass the question on to the
// bar.
void UILaunch::OnClickDebug(const std::string& serverName)
{
    ::Engine::PlayerPrefs::SetString(kDebugServerNameKey, serverName);
    m_IsActiveDebugBtn = false;
    SetShown(m_DebugBtn, false);
    // Only the custom server takes its address from the input field; for the others the stored
    // address stays untouched.
    if (serverName == "TestCustom")
    {
        if (::Engine::InputField* field = m_SelfUrl.Get())
        {
            ::Engine::PlayerPrefs::SetString(kSelfServerUrlKey, field->text());
        }
    }
}

void UILaunch::OnClickClearCache()
{
    GameUtility::ClearCache();
}

void UILaunch::OnLangSelected(int index)
{
    // Switched before the event goes out, so that listeners which fetch texts in response get the
    // new language.
    LangManager::SetLangTypeByIndex(index);
    GameEntry* entry = GameEntry::Instance();
    if (entry == nullptr || entry->EventManager() == nullptr || entry->RefPoolManager() == nullptr)
    {
        return;
    }
    std::unique_ptr<LangChangeEventArgs> args =
        entry->RefPoolManager()->GetOrAdd<LangChangeEventArgs>()->Acquire();
    // The arguments come from the pool and their ownership moves to the event manager, so they
    // must not be used after this call. The sender is held as a UILaunch pointer, the exact type a
    // listener has to cast to.
    entry->EventManager()->SendEventNow(std::any(this), std::move(args));
}

bool UILaunch::IsLaunchLoadingFinished() const
{
    if (m_IsActiveDebugBtn)
    {
        return false;
    }
    const KTOV_Lumen::Slot::SlotProgressBar* bar = m_SlotProgressBar.Get();
    // A missing bar counts as not finished.
    return bar != nullptr && bar->IsLaunchLoadingFinished();
}

int UILaunch::GetDurationTimeMSFromStart() const
{
    // The difference is taken before the narrowing, so a clock value beyond the int range still
    // gives a correct short duration.
    return VEX::Kestrel::Core::SaturatingCast<int>(GameUtility::GetTimeMSFromGameStart() - _startTimeMS);
}

void UILaunch::UpdatePercentageText(const std::string& text)
{
    if (::Engine::Text* label = m_percentageValue.Get())
    {
        label->SetText(text);
    }
}

void UILaunch::UpdateProgressText(const std::string& text)
{
    if (KTOV_Lumen::Slot::SlotProgressBar* bar = m_SlotProgressBar.Get())
    {
        bar->SetDecValue(text);
    }
}

// Scales a status's own progress into its stretch of the bar. With stages starting at 0, 0.3 and
// 0.8, the second status at 0.5 gives 0.3 + (0.8 - 0.3) * 0.5 = 0.55.
void UILaunch::OnGameLaunchProgress(const std::any& sender, VEX::Kestrel::Core::BaseEventArgs& eventArgs)
{
    auto* progress = dynamic_cast<GameLaunchProgressEventArgs*>(&eventArgs);
    if (progress == nullptr || m_Stages.empty())
    {
        return;
    }
    size_t index = 0;
    // The first match wins, so a status listed twice uses its earlier entry.
    while (index < m_Stages.size() && m_Stages[index].GameLaunchStatus != progress->GameLaunchStatus)
    {
        ++index;
    }
    // A status without a stage leaves both the bar and its text as they were.
    if (index == m_Stages.size())
    {
        return;
    }
    const float start = m_Stages[index].StartingProgress;
    // The end is read from the next entry, so m_Stages must be ordered by StartingProgress. The
    // last stage runs to the full bar.
    const float end = index + 1 < m_Stages.size() ? m_Stages[index + 1].StartingProgress : 1.0f;
    if (KTOV_Lumen::Slot::SlotProgressBar* bar = m_SlotProgressBar.Get())
    {
        bar->ForceSetProgress(start + (end - start) * progress->CurrentStatusProgress, progress->Immediately);
    }
    RefreshDescription(progress->GameLaunchStatus);
}

void UILaunch::RefreshDescription(::GameLaunchStatus status)
{
    if (const GameLaunch* launch = GameLaunch::Instance())
    {
        UpdateProgressText(DescriptionText(status, launch->CommonResourceGroupSizeDownloaded(),
                                           launch->CommonResourceGroupSizeToUpdate()));
    }
}

std::string UILaunch::DescriptionText(::GameLaunchStatus status, int64_t downloaded, int64_t toUpdate) const
{
    // Equality belongs here too, so 0 of 0, with nothing to download, shows the loading text and
    // not a size.
    if (downloaded >= toUpdate)
    {
        return LoadingText() + "...";
    }
    // The total alone picks the unit, so both numbers share it. For 262144 of 524288 bytes the
    // divisor is 1024 and the default loadingFormat gives "LOADING: 256.00KB/512.00KB".
    const bool kilobytes = toUpdate < 1048576;
    const float divisor = kilobytes ? 1024.0f : 1048576.0f;
    const std::string& format = status == ::GameLaunchStatus::End ? dynamicFormat : loadingFormat;
    return VEX::Kestrel::Core::Utility::Text::Format(
        format, TwoDecimals(static_cast<float>(downloaded) / divisor),
        TwoDecimals(static_cast<float>(toUpdate) / divisor), kilobytes ? "KB" : "MB");
}

void UILaunch::LateUpdate()
{
    KTOV_Lumen::Slot::SlotProgressBar* bar = m_SlotProgressBar.Get();
    GameLaunch* launch = GameLaunch::Instance();
    if (launch != nullptr && bar != nullptr)
    {
        launch->UILaunchCoinsCount = bar->DisplayCoinsCount();
    }
    // The percentage follows the drawn width, not the last event, so it moves along with the bar.
    // It is rounded down: a width of 199 on a slider of 200 is 99.5 and shows 99%, so 100% needs
    // the full width.
    if (bar != nullptr)
    {
        // A zero slider width shows 0%, not a division by zero.
        const int percent = bar->sliderWidth == 0
                                ? 0
                                : VEX::Kestrel::Core::SaturatingCast<int>(std::floor(
                                      bar->GetBarWidth() * 100 / static_cast<float>(bar->sliderWidth)));
        // An int needs at most 11 characters, sign included.
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof(digits), percent);
        UpdatePercentageText(std::string(digits, written.ptr) + "%");
    }

    // Despite its name this sums seconds, which makes the pace of the dots independent of the
    // frame rate.
    _framesCount += ::Engine::Time::deltaTime();
    // While a download is running the text belongs to the sizes set by RefreshDescription, so the
    // dots stay away. Time keeps adding up meanwhile, so they can start in the first frame after
    // it ends.
    if (launch == nullptr || _framesCount < kLoadingTextInterval ||
        launch->CommonResourceGroupSizeDownloaded() < launch->CommonResourceGroupSizeToUpdate())
    {
        return;
    }
    static constexpr const char* kDots[] = {"...", ".", ".."};
    // Counts 0, 1 and 2 give "...", "." and "..", then it starts over. Adding 3 keeps the index in
    // range for a negative count as well: -1 gives 2.
    UpdateProgressText(LoadingText() + kDots[(_playTimesCount % 3 + 3) % 3]);
    _framesCount = 0;
    ++_playTimesCount;
}

// An unset reference is skipped, so a scene may leave out controls it does not have.
void UILaunch::SetShown(const ::Engine::Ref<::Engine::GameObject>& go, bool shown)
{
    if (::Engine::GameObject* object = go.Get())
    {
        object->SetActive(shown);
    }
}
