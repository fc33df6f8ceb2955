// HostOptions: the command line of kestrel-host.
#pragma once

#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/core/CommandLine.h"

// What to play and for how long ("--opt value" or "--opt=value"). Parse throws
// std::invalid_argument with a message for the user.
struct HostOptions
{
    // The host's exit statuses; Usage lists them.
    enum ExitStatus : int
    {
        kExitRan = 0,
        kExitCannotRun = 1,
        kExitBadCommandLine = 2,
        kExitGameNotStarted = 3,
        kExitNetworkErrorPanel = 4,
        kExitForceUpdatePanel = 5,
    };

    std::string packageDir;  // the app package's built-in folder
    std::string dataDir;     // persistent data
    std::string cacheDir;    // temporary cache
    std::string scene;       // the first scene's file
    int fps = 30;
    double seconds = 0;  // 0: no limit
    int frames = 0;      // 0: no limit
    Engine::LogEcho echo = Engine::LogEcho::All;
    // Frames to run once the game's launch has started the Lua game; -1: no such stop.
    int quitFramesAfterStart = -1;
    // Go on playing when the launch shows a panel that waits for a person, instead of ending.
    bool keepRunning = false;
    // Help and Version: print, don't run.
    VEX::Kestrel::Core::CommandLine::Outcome outcome = VEX::Kestrel::Core::CommandLine::Outcome::Run;

    static HostOptions Parse(int argc, const char* const* argv);
    static const char* Usage();
};
