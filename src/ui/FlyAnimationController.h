// FlyAnimationController: launches a play's coins one after another from a start point towards a
// target and reports the first, every and last arrival.
#pragma once

#include <functional>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/ui/FlyAnimation.h"

// Coins are pooled: made from flyObj on demand, parked inactive in flyObjPool after they arrive.
// Each play keeps its own count, so a coin of an earlier play reports to that play only, never
// to a later one. A play with insCount of 0 or less launches nothing (warning). Disabling the
// controller cancels its pending launches and the arrive effect's hiding; coins in flight still
// arrive. Main thread only.
class FlyAnimationController : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("randomX", &FlyAnimationController::randomX)
            .Field("randomY", &FlyAnimationController::randomY)
            .Field("flyObj", &FlyAnimationController::flyObj)
            .Field("insCount", &FlyAnimationController::insCount)
            .Field("endTransform", &FlyAnimationController::endTransform)
            .Field("startTransform", &FlyAnimationController::startTransform)
            .Field("coin_FlyPartent", &FlyAnimationController::coin_FlyPartent)
            .Field("ArriveEffect", &FlyAnimationController::ArriveEffect)
            .Field("genInterval", &FlyAnimationController::genInterval)
            .Field("prolongArriveEffectTime", &FlyAnimationController::prolongArriveEffectTime);
    }

    FlyAnimationController() = default;

    void PlayFlyAnimation();
    void SetStartPoint(Engine::Transform* transform) { startTransform = transform; }
    void SetEndPoint(Engine::Transform* transform) { endTransform = transform; }
    void SetOnFirstCoinArrive(std::function<void()> action) { OnFirstCoinArrive = std::move(action); }
    void SetOnEveryCoinArrive(std::function<void()> action) { OnEveryCoinArrive = std::move(action); }
    void SetOnLastCoinArrive(std::function<void()> action) { OnLastCoinArrive = std::move(action); }

    std::function<void()> OnFirstCoinArrive;
    std::function<void()> OnLastCoinArrive;
    std::function<void()> OnEveryCoinArrive;
    float randomX = 50;
    float randomY = 50;
    Engine::Ref<Engine::GameObject> flyObj;
    int insCount = 0;
    // Coins of the latest play still to launch, and its arrivals so far.
    int TempinsCount = 0;
    int arriveCount = 0;
    Engine::Ref<Engine::Transform> endTransform;
    Engine::Ref<Engine::Transform> startTransform;
    Engine::Ref<Engine::Transform> coin_FlyPartent;
    Engine::Ref<Engine::GameObject> ArriveEffect;
    float genInterval = 0.1f;
    float prolongArriveEffectTime = 0.2f;
    std::vector<Engine::Ref<FlyAnimation>> flyObjPool;

protected:
    void OnDisable() override;

private:
    struct Play
    {
        int id = 0;
        int count = 0;     // insCount when the play began
        int toLaunch = 0;  // 0 once launched or cut off by a disable
        int arrived = 0;
        int inFlight = 0;
    };

    void Launch(int playId);
    void Arrive(const Engine::Ref<FlyAnimation>& coin, int playId);
    Play* Find(int playId);
    void Forget(int playId);
    void Publish(const Play& play);

    std::vector<Play> m_Plays;
    int m_PlayIds = 0;
};
