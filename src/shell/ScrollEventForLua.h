// ScrollEventForLua: a scroll view's two-component position change as a plain call of one
// script function with two floats.
#pragma once

#include <functional>
#include <memory>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/UIEvent.h"

namespace KTOV_Lumen::Slot
{

class ScrollEventForLua : public Engine::UIEvent<float, float>
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.Method("AddListener", &ScrollEventForLua::AddListener);
    }

    // The scroll view's value-changed event and the engine object that holds it. Lua may keep
    // this object longer than the scroll view lives; the event is reached only while its owner does.
    ScrollEventForLua(Engine::UIEvent<Engine::Vector2>& onValueChanged, Engine::Object& owner);

    // Makes handler the one handler and subscribes the bridge once more: after two calls the
    // latest handler runs twice per change. The subscriptions do not keep this object alive.
    // Once the owner is destroyed it only keeps the handler: no change can come any more.
    void AddListener(std::function<void(float, float)> handler);

private:
    Engine::UIEvent<Engine::Vector2>* _onValueChanged;
    Engine::Ref<Engine::Object> _owner;
    std::shared_ptr<std::function<void(float, float)>> _bridgeHandler;
};

}  // namespace KTOV_Lumen::Slot
