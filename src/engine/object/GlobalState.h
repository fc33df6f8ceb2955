// GlobalState: the one reset of the process-wide state kept by the engine stand-in and by what
// runs on it (platform stand-ins, static callbacks), so each test starts as a fresh app does.
#pragma once

#include <functional>

namespace Engine
{

// Stands for no engine feature: an app starts its process with that state fresh, while a test
// binary runs many starts in one process. The world (every object, bundle and pending scene load)
// is ended first; then each holder of such state, which joined once in the file that keeps it,
// puts it back as at start. Listener lists stay: their owners remove what they add. Main thread
// only.
class GlobalState
{
public:
    GlobalState() = delete;

    // Adds reset to the list, which Reset runs in the order joined. Returns true, so a file joins
    // with a namespace-scope initializer.
    static bool Join(std::function<void()> reset);
    // Throws EngineException while a Player exists: its frames rely on that state.
    static void Reset();
};

}  // namespace Engine
