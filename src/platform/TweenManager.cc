// TweenManager: the active list, ticked from a player-loop hook installed with the first tween.
#include "kestrel/platform/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/Time.h"

namespace Platform
{

namespace
{

// Keeps the running tweens in one shared state and advances them from the player loop. Add
// installs the loop hook when there is none. Tick, Kill and KillAll walk a copy of the list,
// because a callback may add or kill tweens and so change the list during the walk, and then Prune
// removes what has ended. Reset undoes the hook and starts over.
struct State
{
    std::vector<std::shared_ptr<Tween>> tweens;
    float timeScale = 1;
    int hook = 0;
};

State& Get()
{
    // Built on first call, so it is ready even for code that runs during static initialisation.
    static State s_State;
    return s_State;
}

[[maybe_unused]] const bool s_Joined = Engine::GlobalState::Join(&TweenManager::Reset);

void Prune()
{
    auto& tweens = Get().tweens;
    // Tweens taken into a sequence leave the list too, because the sequence plays them.
    tweens.erase(std::remove_if(tweens.begin(), tweens.end(),
                                [](const auto& t) { return !t->IsActive() || t->InSequence(); }),
                 tweens.end());
}

}  // namespace

void TweenManager::Add(std::shared_ptr<Tween> tween)
{
    State& state = Get();
    if (state.hook == 0)
    {
        state.hook = Engine::Player::AddPreUpdateHook(
            [] { Tick(Engine::Time::deltaTime(), Engine::Time::unscaledDeltaTime()); });
    }
    state.tweens.push_back(std::move(tween));
}

void TweenManager::Tick(float delta, float unscaledDelta)
{
    // Tweens made by a callback wait for the next tick.
    const std::vector<std::shared_ptr<Tween>> snapshot = Get().tweens;
    // Read once, so a change made by a callback applies from the next tick.
    const float scale = Get().timeScale;
    for (const auto& tween : snapshot)
    {
        try
        {
            // The factors multiply: a delta of 0.02 at tween speed 2 and scale 0.5 advances by
            // 0.02.
            tween->Advance(tween->ScaledDelta(delta, unscaledDelta) * scale);
        }
        catch (const std::exception& e)
        {
            Engine::Debug::LogException(e);
        }
    }
    Prune();
}

float TweenManager::TimeScale()
{
    return Get().timeScale;
}

void TweenManager::SetTimeScale(float scale)
{
    Get().timeScale = std::isfinite(scale) && scale > 0 ? scale : 0;
}

int TweenManager::Kill(Engine::Object* target, bool complete)
{
    int count = 0;
    const std::vector<std::shared_ptr<Tween>> snapshot = Get().tweens;
    for (const auto& tween : snapshot)
    {
        // A null target must match nothing, or it would take in the tweens that have no target.
        if (target != nullptr && tween->IsActive() && tween->Target() == target)
        {
            tween->Kill(complete);
            ++count;
        }
    }
    Prune();
    return count;
}

void TweenManager::KillAll(bool complete)
{
    const std::vector<std::shared_ptr<Tween>> snapshot = Get().tweens;
    for (const auto& tween : snapshot)
    {
        tween->Kill(complete);
    }
    Prune();
}

int TweenManager::ActiveCount()
{
    const auto& tweens = Get().tweens;
    return static_cast<int>(
        std::count_if(tweens.begin(), tweens.end(), [](const auto& t) { return t->IsActive(); }));
}

void TweenManager::Reset()
{
    State& state = Get();
    if (state.hook != 0)
    {
        // Must come before the state is replaced, which forgets the hook's id.
        Engine::Player::RemovePreUpdateHook(state.hook);
    }
    state = State{};
}

}  // namespace Platform
