// LaunchReport: kestrel-host's view of the game's launch: one line per launch progress event, the
// moment the game starts, and a closing summary.
#pragma once

#include <any>
#include <cstdio>
#include <string>

#include "kestrel/framework/core/BaseEventArgs.h"

// Listens on the composition root's event bus once it is wired (checked before every frame).
// With quitFramesAfterStart >= 0 it asks the player to stop that many frames after the launch
// reached its End status. When the launch shows a panel that waits for a person (network error,
// force update) it says so and, unless keepRunning, asks the player to stop. Main thread only;
// output goes to the given stream.
class LaunchReport
{
public:
    enum class Panel
    {
        None,
        NetworkError,
        ForceUpdate,
    };

    LaunchReport(std::FILE* out, int quitFramesAfterStart, bool keepRunning);
    ~LaunchReport();
    LaunchReport(const LaunchReport&) = delete;
    LaunchReport& operator=(const LaunchReport&) = delete;

    bool GameStarted() const { return m_GameStarted; }
    // The first waiting panel the launch showed.
    Panel WaitingAt() const { return m_WaitingAt; }
    // "kestrel-host: launch ..." lines: the funnel steps sent ("launch funnel <id>[ <reason>]"), how
    // far the launch got and what it downloaded.
    void PrintSummary() const;

private:
    void BeforeFrame();
    void WatchPanels();
    void OnProgress(const std::any& sender, VEX::Kestrel::Core::BaseEventArgs& e);

    std::FILE* m_Out;
    int m_QuitFramesAfterStart;
    bool m_KeepRunning;
    Panel m_WaitingAt = Panel::None;
    int m_HookId = 0;
    bool m_Listening = false;
    bool m_GameStarted = false;
    int m_FramesSinceStart = 0;
    std::string m_LastLine;
};
