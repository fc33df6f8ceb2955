// Player: the player loop. Runs frames (fixed steps, starts, updates, coroutines, late updates,
// end-of-frame destruction) and delivers input and application events.
#pragma once

#include <functional>
#include <vector>

#include "kestrel/engine/device/KeyCode.h"
#include "kestrel/engine/device/Touch.h"

namespace Engine
{

// How long Player::Run plays: until Application::Quit, or the first limit reached.
struct RunOptions
{
    int fps = 30;
    double seconds = 0;  // 0: no time limit
    int frames = 0;      // 0: no frame limit
};

// One player at a time; its thread becomes the engine's main thread. Making it resets the
// clock, input and quit request, and loads the preferences; destroying it destroys every
// object (OnDisable, OnDestroy). One frame, in order:
//   input of the frame, pre-update hooks, Start of new behaviours, fixed steps (FixedUpdate
//   for each whole fixed delta of scaled time accumulated, then the reported physics events),
//   Start again, Update, coroutine
//   steps, LateUpdate, the GUI pass (OnGUI), the canvases' render call, coroutines waiting for the
//   end of the frame, end-of-frame destruction, scene loads requested during the frame.
class Player
{
public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Current();

    // One frame that lasted deltaSeconds of real time (scaled by Time::timeScale for the game
    // clock); deterministic, for tests. Negative or non-finite deltas are refused.
    void Tick(float deltaSeconds);
    // Frames at options.fps on the real clock until Application::Quit or a limit; returns the
    // number of frames run.
    int Run(const RunOptions& options);
    int framesRun() const { return m_Frames; }

    // Services that finish asynchronous work on the main thread (web requests, bundle loads)
    // register here; hooks run in the order added, before the frame's behaviours. What a hook
    // throws is logged as an exception entry. Process-wide; remove by the id returned.
    static int AddPreUpdateHook(std::function<void()> hook);
    static void RemovePreUpdateHook(int id);

    // Application events, sent at once to every awake behaviour of an active game object.
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool paused);
    // OnApplicationQuit to every such behaviour, then the preferences are saved (when a
    // persistent data path is set).
    void SendApplicationQuit();
    void SendLowMemory();

    // Input for the next frame.
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void AddTouches(std::vector<Touch> touches);

private:
    void RunFixedSteps();

    int m_Frames = 0;
};

}  // namespace Engine
