// UILaunch: the launch screen: splash, loading view with its logo, progress bar and texts, and the
// debug menu of debug-server builds.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kestrel/engine/object/Coroutine.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/game/GameLaunchStatus.h"

namespace Engine
{
class GameObject;
class Text;
class Button;
class Dropdown;
class AudioSource;
class InputField;
class Animator;
}  // namespace Engine

namespace Platform::Spine
{
class SkeletonGraphic;
class TrackEntry;
}  // namespace Platform::Spine

namespace KTOV_Lumen::Slot
{
class SlotProgressBar;
class SpineController;
}  // namespace KTOV_Lumen::Slot

namespace VEX::Kestrel::Core
{
class BaseEventArgs;
}

// Maps each launch status onto a stretch of its progress bar and tells the launch sequence when
// the bar and the logo have finished, which is when the Lua game may start. Main thread only.
class UILaunch : public ::Engine::ScriptBehaviour
{
public:
    // The stretch of the bar at which a launch status begins; it ends where the next stage begins.
    struct Stage
    {
        ::GameLaunchStatus GameLaunchStatus{};
        float StartingProgress = 0;
    };

    // Scene settings, in declaration order.
    ::Engine::Ref<KTOV_Lumen::Slot::SlotProgressBar> m_SlotProgressBar;
    ::Engine::Ref<::Engine::Text> m_percentageValue;
    bool m_IsActiveDebugBtn = false;
    ::Engine::Ref<::Engine::GameObject> m_DebugBtn;      // game-server buttons
    ::Engine::Ref<::Engine::GameObject> m_ServerUrlBtn;  // update-server buttons
    ::Engine::Ref<::Engine::GameObject> m_ClearCacheBtn;
    ::Engine::Ref<::Engine::Dropdown> m_LangSelectDD;  // optional
    ::Engine::Ref<::Engine::Button> forceUpdate;
    ::Engine::Ref<::Engine::Button> netWorkError;
    std::vector<Stage> m_Stages;
    int _startTimeMS = 0;
    ::Engine::Ref<::Engine::AudioSource> m_LoginAudio;
    ::Engine::Ref<::Engine::InputField> m_SelfUrl;
    std::string loadingFormat = "LOADING: {0}{2}/{1}{2}";
    std::string dynamicFormat = "DYNAMIC: {0}{2}/{1}{2}";
    ::Engine::Ref<KTOV_Lumen::Slot::SpineController> spineController;
    ::Engine::Ref<::Engine::GameObject> uiRoot;
    ::Engine::Ref<::Engine::Animator> newLoadingView;
    ::Engine::Ref<Platform::Spine::SkeletonGraphic> logSkeleton;
    float _framesCount = 0;
    int _playTimesCount = 0;

    // Runs the callback (when given) at once, then the splash steps.
    void StartUpSlash(std::function<void()> callback);
    // False while the debug menu waits for a choice; else the bar's launch-finished rule.
    bool IsLaunchLoadingFinished() const;
    int GetDurationTimeMSFromStart() const;

    // Bound to the debug menu's buttons in the scene.
    void OnClickServer(const std::string& serverName);
    void OnClickDebug(const std::string& serverName);
    void OnClickClearCache();

    void UpdatePercentageText(const std::string& text);
    void UpdateProgressText(const std::string& text);

    // The listener of the launch's progress events.
    void OnGameLaunchProgress(const std::any& sender, VEX::Kestrel::Core::BaseEventArgs& eventArgs);

    // The bar's description for a status: the download sizes while downloaded < toUpdate (KB below
    // 1 MiB to update, else MB, two decimals), else the loading text "1034" and "...".
    std::string DescriptionText(::GameLaunchStatus status, int64_t downloaded, int64_t toUpdate) const;

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h);
    // defined with the class for the registry's and the script layer's describers.
    template <class D>
    static void Describe(D& d);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    ::Engine::Coroutine StartRoutine();
    ::Engine::Coroutine SplashRoutine();
    ::Engine::Coroutine InitLoadingView();
    void SetUpDebugMenu();
    void SelectPreRelease(const std::string& serverName);
    void OnLangSelected(int index);
    void OnLogoAnimationComplete(Platform::Spine::TrackEntry* entry);
    void RefreshDescription(::GameLaunchStatus status);

    static void SetShown(const ::Engine::Ref<::Engine::GameObject>& go, bool shown);

    bool m_ListenerAdded = false;
};
