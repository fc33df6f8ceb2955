// Player: one frame in the engine's order; a real-clock loop around it for the host.
#include "kestrel/engine/object/Player.h"

#include "kestrel/engine/gui/GUI.h"
#include "kestrel/engine/ui/Canvas.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "kestrel/engine/assets/AssetBundleStore.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/object/World.h"
#include "kestrel/engine/physics/PhysicsEvents.h"
#include "kestrel/framework/core/ListenerList.h"

namespace Engine
{

namespace
{

// Set at the end of the constructor's check and cleared by the destructor's last step, so it is
// null whenever no Player exists and a new one may then be made.
Player* g_Current = nullptr;

// Fixed steps that fall this close to the frame's time still run, so sums of float deltas that
// should meet a step boundary exactly do.
constexpr double kStepTolerance = 1e-7;

// The list is built on first use, so a service can register a hook before any Player exists. It
// belongs to the process and not to a Player: hooks stay registered when one Player is destroyed
// and run again under the next.
VEX::Kestrel::Core::ListenerList<std::function<void()>, std::mutex>& GetHooks()
{
    static VEX::Kestrel::Core::ListenerList<std::function<void()>, std::mutex> hooks;
    return hooks;
}

void RunHooks()
{
    // Each hook has its own guard, so one that throws does not keep the later hooks or the rest of
    // the frame from running.
    GetHooks().ForEach([](const std::function<void()>& hook)
                       { detail::World::Guard(nullptr, "pre-update hook", [&] { hook(); }); });
}

}  // namespace

Player::Player()
{
    // This test comes before any write, so a refused second Player leaves the first one's clock,
    // input and main thread as they were. The destructor does not run for an object whose
    // constructor throws, so g_Current still names the first.
    if (g_Current)
    {
        throw EngineException("Only one Player may exist at a time.");
    }
    g_Current = this;
    Application::SetMainThreadToCurrent();
    Application::ClearQuitRequest();
    // The time state outlives a Player, so every value a former one may have changed, the scale
    // and fixed delta included, is put back by hand.
    Time::State& time = Time::Get();
    time.time = 0;
    time.unscaledTime = 0;
    time.fixedTime = 0;
    time.deltaTime = 0;
    time.unscaledDeltaTime = 0;
    time.timeScale = 1;
    time.fixedDeltaTime = 0.02f;
    time.frameCount = 0;
    time.inFixedStep = false;
    time.realClock.store(false);
    Input::Reset();
    PhysicsEvents::DropPending();
    PlayerPrefs::Load();
}

Player::~Player()
{
    detail::World& world = detail::World::Get();
    // The World outlives this Player, and a flag left set would make the next Player's Tick refuse
    // to start.
    world.inFrame = false;
    SceneManager::DropPendingLoads();
    // Objects go while g_Current is still set, so code in OnDestroy can still reach this Player
    // through Current().
    world.DestroyAll();
    AssetBundleStore::Get().DestroyAll();
    PhysicsEvents::DropPending();
    Time::Get().realClock.store(false);
    g_Current = nullptr;
}

Player* Player::Current()
{
    return g_Current;
}

void Player::Tick(float deltaSeconds)
{
    // NaN compares false with everything, so the sign test alone would let it through and it would
    // then spoil both running clocks for good. Zero is accepted: it makes a full frame in which
    // time stands still.
    if (!std::isfinite(deltaSeconds) || deltaSeconds < 0)
    {
        throw EngineException("A frame's delta time must be a finite, non-negative number.");
    }
    detail::World& world = detail::World::Get();
    // This runs before the counters and clocks move, so a Tick called from a hook or a behaviour
    // throws without changing the frame in progress.
    if (world.inFrame)
    {
        throw EngineException("A frame cannot start inside another frame.");
    }
    Time::State& time = Time::Get();
    ++m_Frames;
    ++time.frameCount;
    time.unscaledDeltaTime = deltaSeconds;
    // With a delta of 0.1 and a timeScale of 0.5, deltaTime is 0.05, unscaledTime grows by 0.1 and
    // time by 0.05. The scale is read once here, so a change made during the frame counts from the
    // next Tick.
    time.deltaTime = deltaSeconds * time.timeScale;
    time.unscaledTime += deltaSeconds;
    time.time += static_cast<double>(time.deltaTime);

    world.inFrame = true;
    Input::BeginFrame();
    RunHooks();
    world.RunPendingStarts();
    RunFixedSteps();
    // Behaviours created by the fixed steps get their Start here, before this frame's Update.
    world.RunPendingStarts();
    world.RunUpdate();
    world.coroutines().Step();
    world.RunLateUpdate();
    GUI::BeginPass();
    world.RunOnGUI();
    GUI::EndPass();
    Canvas::SendWillRenderCanvases();
    world.coroutines().StepEndOfFrame();
    world.ProcessDestroyQueue();
    // The flag stays set through the destroy queue, so a scene load requested there is still
    // queued, and the next line carries it out within this same Tick.
    world.inFrame = false;
    SceneManager::RunPendingLoads();
    world.Compact();
}

void Player::RunFixedSteps()
{
    detail::World& world = detail::World::Get();
    Time::State& time = Time::Get();
    // With a fixed delta of 0.02, a first Tick of 0.05 runs the steps ending at 0.02 and 0.04; the
    // 0.01 left over stays as the gap between time and fixedTime. A second Tick of 0.05 then runs
    // 0.06, 0.08 and 0.10. Nothing caps the count, so a one-second frame runs 50 steps, and a
    // timeScale of 0 adds none.
    while (time.fixedTime + static_cast<double>(time.fixedDeltaTime) <= time.time + kStepTolerance)
    {
        time.fixedTime += static_cast<double>(time.fixedDeltaTime);
        time.inFixedStep = true;
        world.RunFixedUpdate();
        // Events are delivered after each step, not once per frame, and inFixedStep is still true
        // while their handlers run.
        PhysicsEvents::DeliverPending();
        time.inFixedStep = false;
    }
}

int Player::Run(const RunOptions& options)
{
    if (options.fps <= 0)
    {
        throw EngineException("The frame rate must be positive.");
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Time::State& time = Time::Get();
    // The start time must be written before the flag: the release store publishes it to a thread
    // that reads the flag with acquire ordering.
    time.realStart = start;
    time.realClock.store(true, std::memory_order_release);
    const auto frameLength =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options.fps));
    Clock::time_point previous = start;
    Clock::time_point nextFrame = start;
    int frames = 0;
    // Quit and both limits are tested before a frame, never in the middle of one. A quit already
    // requested gives a result of 0, and the time limit can be overrun by the last frame and its
    // sleep.
    while (!Application::isQuitRequested())
    {
        if (options.frames > 0 && frames >= options.frames)
        {
            break;
        }
        const Clock::time_point now = Clock::now();
        if (options.seconds > 0 && std::chrono::duration<double>(now - start).count() >= options.seconds)
        {
            break;
        }
        // The delta runs from one frame's start to the next, so it includes the sleep. The first
        // is close to zero because previous begins at start.
        Tick(std::chrono::duration<float>(now - previous).count());
        previous = now;
        ++frames;
        // The target moves by whole frame lengths and not from the current time, so a late wake-up
        // does not add up. At 10 fps, a first frame that ends at 30 ms sleeps until 100 ms, and
        // the next target is 200 ms.
        nextFrame += frameLength;
        const Clock::time_point after = Clock::now();
        if (nextFrame > after)
        {
            std::this_thread::sleep_until(nextFrame);
        }
        else
        {
            // Running late: start the next frame now rather than racing to catch up.
            nextFrame = after;
        }
    }
    return frames;
}

int Player::AddPreUpdateHook(std::function<void()> hook)
{
    return GetHooks().Add(std::move(hook));
}

void Player::RemovePreUpdateHook(int id)
{
    GetHooks().Remove(id);
}

void Player::SendApplicationFocus(bool hasFocus)
{
    detail::World::Get().ForEachAwake("OnApplicationFocus",
                                      [&](ScriptBehaviour& b) { detail::World::CallFocus(b, hasFocus); });
}

void Player::SendApplicationPause(bool paused)
{
    detail::World::Get().ForEachAwake("OnApplicationPause",
                                      [&](ScriptBehaviour& b) { detail::World::CallPause(b, paused); });
}

void Player::SendApplicationQuit()
{
    detail::World::Get().ForEachAwake("OnApplicationQuit",
                                      [](ScriptBehaviour& b) { detail::World::CallQuit(b); });
    // Saving comes after the quit hooks so that preferences they write are kept.
    if (!Application::persistentDataPath().empty())
    {
        PlayerPrefs::Save();
    }
}

void Player::SendLowMemory()
{
    Application::RaiseLowMemory();
}

void Player::PressKey(KeyCode key)
{
    Input::QueueKey(key, true);
}

void Player::ReleaseKey(KeyCode key)
{
    Input::QueueKey(key, false);
}

void Player::AddTouches(std::vector<Touch> touches)
{
    Input::QueueTouches(std::move(touches));
}

}  // namespace Engine
