// LaunchReport: the progress listener and the frame hook that stops the host after the game starts.
#include "kestrel/host/LaunchReport.h"

#include <charconv>

#include <rapidjson/document.h>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/framework/core/engine/IEventManager.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/GameLaunch.h"
#include "kestrel/platform/AnalyticsSdk.h"

namespace
{

// Follows the launch from a hook that runs before each frame and prints what changes. The hook
// looks for a waiting panel, counts frames once the game has started, and keeps trying to
// subscribe to the event bus until that succeeds. From then on progress events arrive through
// OnProgress, which sets the started flag the hook's frame count depends on. The summary reads the
// recorded analytics events and the launch object directly, so it doesn't need the subscription.
std::string Fixed2(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    // to_chars writes no terminating NUL, so the text ends at the returned pointer.
    return std::string(buffer, result.ptr);
}

}  // namespace

LaunchReport::LaunchReport(std::FILE* out, int quitFramesAfterStart, bool keepRunning)
    : m_Out(out), m_QuitFramesAfterStart(quitFramesAfterStart), m_KeepRunning(keepRunning)
{
    // The hook keeps a pointer to this object, which therefore must stay at its address; the
    // deleted copy operations help to ensure that.
    m_HookId = Engine::Player::AddPreUpdateHook([this] { BeforeFrame(); });
}

LaunchReport::~LaunchReport()
{
    // Without this the player would call the hook on a destroyed object.
    Engine::Player::RemovePreUpdateHook(m_HookId);
}

void LaunchReport::BeforeFrame()
{
    // The counter moves only after the start, since the earlier conditions short-circuit. With a
    // limit of 2 the first two calls leave it at 1 and 2, and the third asks to stop; with 0 the
    // first call does.
    if (m_GameStarted && m_QuitFramesAfterStart >= 0 && ++m_FramesSinceStart > m_QuitFramesAfterStart)
    {
        Engine::Application::Quit();
    }
    // Stands before the early return, so panels are still watched once the listener is in place.
    WatchPanels();
    if (m_Listening)
    {
        return;
    }
    KTOV_Lumen::Slot::GameEntry* entry = KTOV_Lumen::Slot::GameEntry::Instance();
    VEX::Kestrel::Engine::IEventManager* events = entry ? entry->EventManager() : nullptr;
    if (!events || !events->Module())
    {
        return;
    }
    try
    {
        // Throws while the bus isn't ready. The flag is set only after success, so the next frame
        // tries again and the listener is added just once.
        events->AddEventListener(GameLaunchProgressEventArgs::TheEventId(),
                                 VEX::Kestrel::Core::OnHearEvent(this, &LaunchReport::OnProgress));
        m_Listening = true;
    }
    catch (const std::exception&)
    {
        // The bus is not initialised yet; the composition root does that when the scene starts.
    }
}

void LaunchReport::WatchPanels()
{
    GameLaunch* launch = GameLaunch::Instance();
    // The first panel found is kept for good, so the message and the request to stop come once.
    if (m_WaitingAt != Panel::None || !launch)
    {
        return;
    }
    const Engine::GameObject* error = launch->m_errorDialog.Get();
    const Engine::GameObject* force = launch->m_forceUpdateGO.Get();
    // With both panels active, the network error is the one reported.
    if (error && error->activeSelf())
    {
        m_WaitingAt = Panel::NetworkError;
    }
    else if (force && force->activeSelf())
    {
        m_WaitingAt = Panel::ForceUpdate;
    }
    else
    {
        return;
    }
    // Nobody is there to press the panel's button: a headless run would only spin until its limit.
    std::fprintf(m_Out, "kestrel-host: the launch waits for a person at the %s panel%s\n",
                 m_WaitingAt == Panel::NetworkError ? "network-error" : "force-update",
                 m_KeepRunning ? " (--keep-running: going on)" : "");
    std::fflush(m_Out);
    if (!m_KeepRunning)
    {
        Engine::Application::Quit();
    }
}

void LaunchReport::OnProgress(const std::any&, VEX::Kestrel::Core::BaseEventArgs& e)
{
    const auto* progress = dynamic_cast<const GameLaunchProgressEventArgs*>(&e);
    if (!progress)
    {
        return;
    }
    std::string line = std::string("kestrel-host: launch ") +
                       GameLaunchStatusName(progress->GameLaunchStatus) + " " +
                       Fixed2(progress->CurrentStatusProgress);
    // Byte-by-byte progress repeats itself; one line per visible change is enough.
    if (line != m_LastLine)
    {
        std::fprintf(m_Out, "%s\n", line.c_str());
        std::fflush(m_Out);
        m_LastLine = std::move(line);
    }
    // A repeated End event must not set the frame count back to zero.
    if (progress->GameLaunchStatus == GameLaunchStatus::End && !m_GameStarted)
    {
        m_GameStarted = true;
        m_FramesSinceStart = 0;
        std::fprintf(m_Out, "kestrel-host: game started\n");
        std::fflush(m_Out);
    }
}

void LaunchReport::PrintSummary() const
{
    // The launch funnel as the analytics service received it: one line per "gameload" event.
    for (const Platform::AnalyticsSdk::Event& event : Platform::AnalyticsSdk::Events())
    {
        if (event.name != "gameload")
        {
            continue;
        }
        rapidjson::Document properties;
        properties.Parse<rapidjson::kParseIterativeFlag>(event.propertiesJson.data(),
                                                         event.propertiesJson.size());
        // An event whose properties can't be read is left out; one that merely lacks a string
        // load_id is printed with "?".
        if (properties.HasParseError() || !properties.IsObject())
        {
            continue;
        }
        const auto id = properties.FindMember("load_id");
        const auto result = properties.FindMember("result");
        std::string line = "kestrel-host: launch funnel ";
        line += id != properties.MemberEnd() && id->value.IsString() ? id->value.GetString() : "?";
        if (result != properties.MemberEnd() && result->value.IsString())
        {
            line += std::string(" ") + result->value.GetString();
        }
        std::fprintf(m_Out, "%s\n", line.c_str());
    }
    const GameLaunch* launch = GameLaunch::Instance();
    if (!launch)
    {
        return;
    }
    std::fprintf(m_Out, "kestrel-host: launch reached %s%s\n", GameLaunchStatusName(launch->Status()),
                 m_GameStarted ? " (game started)" : "");
    std::fprintf(m_Out, "kestrel-host: launch downloaded %d files (%lld bytes)\n",
                 launch->UpdatedResourceCount(),
                 static_cast<long long>(launch->CommonResourceGroupSizeDownloaded()));
}
