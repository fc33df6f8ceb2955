// ScrollEventForLua: the bridge holds the handler weakly, so an event that outlives this object
// calls nothing; the event itself is used only while the owner's handle says it is alive.
#include "kestrel/shell/ScrollEventForLua.h"

namespace KTOV_Lumen::Slot
{

ScrollEventForLua::ScrollEventForLua(Engine::UIEvent<Engine::Vector2>& onValueChanged, Engine::Object& owner)
    : _onValueChanged(&onValueChanged),
      _owner(&owner),
      _bridgeHandler(std::make_shared<std::function<void(float, float)>>())
{
}

void ScrollEventForLua::AddListener(std::function<void(float, float)> handler)
{
    *_bridgeHandler = std::move(handler);
    if (!_owner)
    {
        return;
    }
    std::weak_ptr<std::function<void(float, float)>> weak = _bridgeHandler;
    _onValueChanged->AddListener(Engine::UIEvent<Engine::Vector2>::Listener::FromCallable(
        [weak](Engine::Vector2 value)
        {
            auto handler = weak.lock();
            if (handler && *handler)
            {
                (*handler)(value.x, value.y);
            }
        }));
}

}  // namespace KTOV_Lumen::Slot
