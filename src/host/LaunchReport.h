// LaunchReport: kestrel-host's view of the game's launch: one line per launch progress event, the
// moment the game starts, and a closing summary.
#pragma once

#include <any>
#include <cstdio>
#include <string>

#include "framework/core/BaseEventArgs.h"

// Listens on the composition root's event bus once it is wired (checked before every frame).
// With quitFramesAfterStart >= 0 it asks the player to stop that many frames after the launch
// reached its End status. Main thread only; output goes to the given stream.
class LaunchReport
{
public:
    LaunchReport(std::FILE* out, int quitFramesAfterStart);
    ~LaunchReport();
    LaunchReport(const LaunchReport&) = delete;
    LaunchReport& operator=(const LaunchReport&) = delete;

    bool GameStarted() const { return m_GameStarted; }
    // "kestrel-host: launch ..." lines: the funnel steps sent ("launch funnel <id>[ <reason>]"), how
    // far the launch got and what it downloaded.
    void PrintSummary() const;

private:
    void BeforeFrame();
    void OnProgress(const std::any& sender, VEX::Kestrel::Core::BaseEventArgs& e);

    std::FILE* m_Out;
    int m_QuitFramesAfterStart;
    int m_HookId = 0;
    bool m_Listening = false;
    bool m_GameStarted = false;
    int m_FramesSinceStart = 0;
    std::string m_LastLine;
};
