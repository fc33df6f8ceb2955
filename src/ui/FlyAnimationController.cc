// FlyAnimationController: the launch schedule, the coin pool and the per-play arrival count.
#include "kestrel/ui/FlyAnimationController.h"

#include <algorithm>
#include <string>

#include "kestrel/engine/math/Random.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/shell/EngineObjectExtention.h"

// Runs staggered coin flights, with one record per play in m_Plays. PlayFlyAnimation adds a record
// and launches its first coin at once; Launch then schedules itself until toLaunch reaches 0. A
// landing coin calls Arrive, which updates the record, runs the callbacks and returns the coin to
// flyObjPool. Plays may overlap, so scheduled work and coins carry a play id and look the record
// up again.
void FlyAnimationController::PlayFlyAnimation()
{
    if (insCount <= 0)
    {
        Engine::Debug::LogWarning("FlyAnimationController [" + name() + "]: insCount is " +
                                  std::to_string(insCount) + ", no coin to fly.");
        return;
    }
    const int id = ++m_PlayIds;
    m_Plays.push_back({id, insCount, insCount, 0, 0});
    TempinsCount = insCount;
    arriveCount = 0;
    Launch(id);
}

// The pointer leads into m_Plays, so it holds only until a play is added or erased; that is why
// ids, not pointers, are kept across delays.
FlyAnimationController::Play* FlyAnimationController::Find(int playId)
{
    auto it =
        std::find_if(m_Plays.begin(), m_Plays.end(), [playId](const Play& p) { return p.id == playId; });
    return it != m_Plays.end() ? &*it : nullptr;
}

void FlyAnimationController::Forget(int playId)
{
    std::erase_if(m_Plays, [playId](const Play& p) { return p.id == playId; });
}

void FlyAnimationController::Publish(const Play& play)
{
    // Only the newest play has the id m_PlayIds, so late coins of an older play leave the public
    // counters alone.
    if (play.id == m_PlayIds)
    {
        TempinsCount = play.toLaunch;
        arriveCount = play.arrived;
    }
}

void FlyAnimationController::Launch(int playId)
{
    Play* play = Find(playId);
    if (play == nullptr || play->toLaunch <= 0)
    {
        return;
    }
    Engine::Ref<FlyAnimation> coin;
    // Pooled references whose coin no longer exists are dropped on the way to the first live one.
    while (!flyObjPool.empty() && !coin)
    {
        coin = flyObjPool.front();
        flyObjPool.erase(flyObjPool.begin());
    }
    if (!coin)
    {
        if (!flyObj)
        {
            Engine::Debug::LogError("FlyAnimationController [" + name() + "]: flyObj is not set.");
            return;
        }
        Engine::GameObject* made = Engine::Instantiator::Instantiate(*flyObj, coin_FlyPartent.Get());
        coin = made->GetComponent<FlyAnimation>();
        if (!coin)
        {
            Engine::Debug::LogError("FlyAnimationController [" + name() + "]: flyObj has no FlyAnimation.");
            Engine::Object::Destroy(made);
            return;
        }
    }
    coin->gameObject()->SetActive(true);
    const Engine::Vector3 start =
        EngineObjectExtention::IsNull(startTransform) ? Engine::Vector3::zero() : startTransform->position();
    // With start.x at 100 and randomX at 50, the coin begins somewhere between 50 and 150; z is
    // always 0.
    coin->transform()->SetPosition({start.x + Engine::Random::Range(-randomX, randomX),
                                    start.y + Engine::Random::Range(-randomY, randomY), 0});
    coin->isFlying = true;
    coin->SetEndPoint(endTransform.Get());
    // The controller may be gone by the time a coin lands.
    Engine::Ref<FlyAnimationController> self(this);
    coin->SetCallBack(
        [self, coin, playId]
        {
            if (self)
            {
                self->Arrive(coin, playId);
            }
        });
    // Moving one coin between the counters keeps toLaunch + inFlight + arrived equal to count
    // until a disable cuts the play off.
    ++play->inFlight;
    --play->toLaunch;
    Publish(*play);
    coin->Play();
    if (play->toLaunch > 0)
    {
        // Five coins at an interval of 0.1 leave over about 0.4 seconds, as the first one does not
        // wait.
        InvokeAfter([this, playId] { Launch(playId); }, genInterval);
    }
}

void FlyAnimationController::Arrive(const Engine::Ref<FlyAnimation>& coin, int playId)
{
    if (!coin)
    {
        return;
    }
    coin->isFlying = false;
    if (Play* play = Find(playId))
    {
        ++play->arrived;
        --play->inFlight;
        Publish(*play);
        // Both flags are taken before Forget can erase the record and before a callback can start
        // a new play, which may move the records. With a count of 1 both are true in the same
        // arrival.
        const bool first = play->arrived == 1;
        const bool last = play->arrived == play->count;
        if (play->toLaunch == 0 && play->inFlight == 0)
        {
            Forget(playId);
        }
        if (first)
        {
            if (ArriveEffect)
            {
                ArriveEffect->SetActive(true);
            }
            if (OnFirstCoinArrive)
            {
                OnFirstCoinArrive();
            }
        }
        if (OnEveryCoinArrive)
        {
            OnEveryCoinArrive();
        }
        if (last)
        {
            if (ArriveEffect)
            {
                // The delayed hiding keeps its own reference, so it acts on the effect that was
                // shown even if ArriveEffect is changed meanwhile.
                Engine::Ref<Engine::GameObject> effect = ArriveEffect;
                InvokeAfter(
                    [effect]
                    {
                        if (effect)
                        {
                            effect->SetActive(false);
                        }
                    },
                    prolongArriveEffectTime);
            }
            if (OnLastCoinArrive)
            {
                OnLastCoinArrive();
            }
        }
    }
    // The coin is pooled only after the callbacks, so a play started inside one of them cannot
    // pick up this coin.
    coin->gameObject()->SetActive(false);
    flyObjPool.push_back(coin);
}

void FlyAnimationController::OnDisable()
{
    CancelInvoke();
    // Plays cut off keep counting the coins already in flight, but can no longer end.
    for (Play& play : m_Plays)
    {
        play.toLaunch = 0;
        Publish(play);
    }
    // A play with nothing in flight gets no further Arrive to forget it, so it is removed here.
    std::erase_if(m_Plays, [](const Play& p) { return p.inFlight == 0; });
}
