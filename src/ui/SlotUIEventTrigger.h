// KTOV_Lumen::Slot::UIEventTrigger: an engine event trigger with add, remove and clear operations
// for scripts. (The global UIEventTrigger, UIEventTrigger.h, is a different class.)
#pragma once

#include "kestrel/engine/ui/EventTrigger.h"

namespace KTOV_Lumen::Slot
{

// Works on the first entry of each event type. Registered as "KTOV_Lumen.Slot.UIEventTrigger".
// Main thread only.
class UIEventTrigger : public ::Engine::EventTrigger
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::EventTrigger>();
        d.Method("AddListener", &UIEventTrigger::AddListener)
            .Method("RemoveListener", &UIEventTrigger::RemoveListener)
            .Method("RemoveListenersByType", &UIEventTrigger::RemoveListenersByType)
            .Method("ClearAllListeners", &UIEventTrigger::ClearAllListeners);
    }

    using Callback = TriggerEvent::Listener;

    // The callback list of the first entry of that type; null when there is none.
    TriggerEvent* GetTriggerEvent(::Engine::EventTriggerType type);
    // Appends an entry of that type first when there is none.
    void AddListener(::Engine::EventTriggerType type, Callback callback);
    void RemoveListener(::Engine::EventTriggerType type, const Callback& callback);
    // Empties the first entry's list; the entry stays.
    void RemoveListenersByType(::Engine::EventTriggerType type);
    // Removes every entry.
    void ClearAllListeners();
};

}  // namespace KTOV_Lumen::Slot
