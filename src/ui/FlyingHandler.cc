// FlyingHandler: the linear flight and its one callback.
#include "kestrel/ui/FlyingHandler.h"

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Transform.h"

namespace KTOV_Lumen::Slot
{

FlyingHandler::FlyingHandler(float interval) : _interval(interval), _remaining(interval) {}

void FlyingHandler::SetFlyingInfo(Engine::GameObject* effectInstance, Engine::Vector3 startPosition,
                                  Engine::Vector3 endPostion)
{
    _effectInstance = effectInstance;
    _startPosition = startPosition;
    _endPosition = endPostion;
}

void FlyingHandler::Tick(float deltaTime)
{
    if (!_flying)
    {
        return;
    }
    _elapsed = _interval > 0 ? _elapsed + deltaTime / _interval : 1.0f;
    if (Engine::GameObject* effect = _effectInstance.Get())
    {
        effect->transform()->SetLocalPosition(_startPosition + (_endPosition - _startPosition) *
                                                                   Engine::Mathf::Clamp01(_elapsed));
    }
    // A step that uses up exactly what remains ends the flight too, so the callback is never lost.
    if (_interval > 0 && _remaining > deltaTime)
    {
        _remaining -= deltaTime;
        return;
    }
    _remaining = 0;
    _flying = false;
    OnCallback();
}

void FlyingHandler::OnCallback()
{
    if (_callback)
    {
        _callback();
    }
}

void FlyingHandler::ResetTimer()
{
    _remaining = _interval;
    _elapsed = 0;
    _flying = true;
}

}  // namespace KTOV_Lumen::Slot
