// UIEventTrigger (both): the two plain callbacks, and the entry operations of the Slot trigger.
#include "kestrel/ui/UIEventTrigger.h"

#include "kestrel/ui/SlotUIEventTrigger.h"

// Turns pointer presses and releases into callbacks: the global trigger calls one plain function
// for each, while the Slot trigger keeps a listener list per event type, creating an entry when
// the first listener of a type is added and finding it again by its type.
void UIEventTrigger::OnPointerDown(::Engine::PointerEventData&)
{
    if (OnDown)
    {
        // The copy keeps the running function alive if the callback replaces or clears OnDown.
        const std::function<void()> down = OnDown;
        down();
    }
}

void UIEventTrigger::OnPointerUp(::Engine::PointerEventData&)
{
    if (OnUp)
    {
        const std::function<void()> up = OnUp;
        up();
    }
}

namespace KTOV_Lumen::Slot
{

UIEventTrigger::TriggerEvent* UIEventTrigger::GetTriggerEvent(::Engine::EventTriggerType type)
{
    for (const auto& entry : triggers)
    {
        if (entry->eventID == type)
        {
            return &entry->callback;
        }
    }
    return nullptr;
}

void UIEventTrigger::AddListener(::Engine::EventTriggerType type, Callback callback)
{
    TriggerEvent* event = GetTriggerEvent(type);
    if (event == nullptr)
    {
        auto entry = std::make_shared<Entry>();
        entry->eventID = type;
        triggers.push_back(entry);
        // The entry lives on the heap, so this address stays valid when triggers grows.
        event = &entry->callback;
    }
    event->AddListener(std::move(callback));
}

void UIEventTrigger::RemoveListener(::Engine::EventTriggerType type, const Callback& callback)
{
    if (TriggerEvent* event = GetTriggerEvent(type))
    {
        event->RemoveListener(callback);
    }
}

void UIEventTrigger::RemoveListenersByType(::Engine::EventTriggerType type)
{
    if (TriggerEvent* event = GetTriggerEvent(type))
    {
        // The emptied entry stays in triggers and is reused by the next AddListener of this type.
        event->RemoveAllListeners();
    }
}

void UIEventTrigger::ClearAllListeners()
{
    triggers.clear();
}

}  // namespace KTOV_Lumen::Slot
