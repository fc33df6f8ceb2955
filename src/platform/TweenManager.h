// TweenManager: the tweening package's update loop: ticks every active tween once a frame from
// the player loop, with the package's own time scale.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/engine/object/Object.h"
#include "kestrel/platform/Tween.h"

namespace Platform
{

// Tweens advance before the frame's update, by the frame's delta times (scaled or unscaled, as
// each tween asks) times TimeScale. What a callback throws is logged as an exception and the
// other tweens go on. Main thread only.
class TweenManager
{
public:
    TweenManager() = delete;

    template <class D>
    static void Describe(D& d);

    // Starts ticking the tween (the shortcuts and the sequence factory call it).
    static void Add(std::shared_ptr<Tween> tween);
    // One tick by explicit deltas (the player loop calls it with the frame's).
    static void Tick(float delta, float unscaledDelta);

    static float TimeScale();
    static void SetTimeScale(float scale);

    // Kills the active tweens of the target; returns how many.
    static int Kill(Engine::Object* target, bool complete = false);
    static void KillAll(bool complete = false);
    static int ActiveCount();
    // Drops every tween without callbacks and stops ticking (with the global state).
    static void Reset();
};

}  // namespace Platform

#include "kestrel/platform/Sequence.h"

template <class D>
void Platform::TweenManager::Describe(D& d)
{
    d.Static("Sequence", &Sequence::Create)
        .Static(
            "Kill", +[](Engine::Object* target) { return Kill(target); })
        .Static(
            "Kill", +[](Engine::Object* target, bool complete) { return Kill(target, complete); })
        .Static(
            "KillAll", +[](bool complete) { KillAll(complete); })
        .StaticProperty("timeScale", &TweenManager::TimeScale, &TweenManager::SetTimeScale);
}
