// FlyingHandler: moves one effect object in a straight line while its owner ticks it, then calls
// back once.
#pragma once

#include <functional>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"

namespace KTOV_Lumen::Slot
{

// A plain object, not a component: the owner calls Tick with its own time step, and only that
// step drives it. The effect's local position runs from start to end over the interval; the
// callback runs in the tick that ends the flight. An interval of 0 or less ends it in the first
// tick, at the end position. ResetTimer makes it fly again. Main thread only.
class FlyingHandler
{
public:
    using _CALLBACK = std::function<void()>;

    explicit FlyingHandler(float interval);

    void SetCallback(_CALLBACK callback) { _callback = std::move(callback); }
    void SetFlyingInfo(Engine::GameObject* effectInstance, Engine::Vector3 startPosition,
                       Engine::Vector3 endPostion);
    Engine::GameObject* GetEffectInstance() const { return _effectInstance.Get(); }
    void Tick(float deltaTime);
    void OnCallback();
    void ResetTimer();

private:
    float _interval;
    float _remaining;
    float _elapsed = 0;
    bool _flying = true;
    _CALLBACK _callback;
    Engine::Ref<Engine::GameObject> _effectInstance;
    Engine::Vector3 _startPosition;
    Engine::Vector3 _endPosition;
};

}  // namespace KTOV_Lumen::Slot
