// UIEventTrigger (global namespace): raises two plain callbacks on pointer down and up. The
// event trigger with script-side listener lists is KTOV_Lumen::Slot::UIEventTrigger
// (SlotUIEventTrigger.h).
#pragma once

#include <functional>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/EventHandlers.h"

// Registered as "UIEventTrigger". Main thread only.
class UIEventTrigger : public ::Engine::ScriptBehaviour,
                       public ::Engine::IPointerDownHandler,
                       public ::Engine::IPointerUpHandler
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Property(
             "OnDown", +[](const UIEventTrigger& t) { return t.OnDown; },
             +[](UIEventTrigger& t, std::function<void()> f) { t.OnDown = std::move(f); })
            .Property(
                "OnUp", +[](const UIEventTrigger& t) { return t.OnUp; },
                +[](UIEventTrigger& t, std::function<void()> f) { t.OnUp = std::move(f); })
            .Method("OnPointerDown", &UIEventTrigger::OnPointerDown)
            .Method("OnPointerUp", &UIEventTrigger::OnPointerUp);
    }

    std::function<void()> OnDown;
    std::function<void()> OnUp;

    void OnPointerDown(::Engine::PointerEventData& eventData) override;
    void OnPointerUp(::Engine::PointerEventData& eventData) override;
};
