// FlyAnimation: the delayed start, the jittered control point and the Bezier tween.
#include "kestrel/ui/FlyAnimation.h"

#include "kestrel/engine/math/Random.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/shell/ExTween.h"

// Runs a coroutine that waits FlyDelay, picks a jittered control point and gives the object's own
// transform to a Bezier tween, with the callback passed along.
void FlyAnimation::Play()
{
    StartCoroutine(Fly(this));
}

void FlyAnimation::SetEndPoint(Engine::Transform* transform)
{
    if (transform == nullptr || !endTrs)
    {
        return;
    }
    const Engine::Vector3 target = transform->position();
    // Positions are read after the delay, so an end point set during the wait still counts for
    // that flight.
    endTrs->SetPosition({target.x, target.y, 0});
}

Engine::Coroutine FlyAnimation::Fly(FlyAnimation* self)
{
    co_await Engine::WaitForSeconds{self->FlyDelay};
    // Checked after the wait because the objects may be destroyed during it.
    if (!self->startTrs || !self->controlTrs || !self->endTrs)
    {
        Engine::Debug::LogError("FlyAnimation [" + self->name() + "] needs startTrs, controlTrs and endTrs.");
        co_return;
    }
    const Engine::Vector3 control = self->controlTrs->position();
    // With control y 200 and randomControlY 50, the jittered y lies between 150 and 200.
    self->controlPos = {control.x + Engine::Random::Range(-self->randomControlX, self->randomControlX),
                        control.y + Engine::Random::Range(-self->randomControlY, 0.0f), 0};
    // The callback as it is now: a later SetCallBack belongs to a later flight.
    std::function<void()> done = self->CallBack;
    Engine::Transform* own = self->transform();
    if (self->controlTrs2)
    {
        ExTween::DoBezier(own, self->startTrs->position(), self->controlPos, self->controlTrs2->position(),
                          self->endTrs->position(), self->lifeTime, std::move(done), self->ease);
    }
    else
    {
        ExTween::DoBezier(own, self->startTrs->position(), self->controlPos, self->endTrs->position(),
                          self->lifeTime, std::move(done), self->ease);
    }
}
