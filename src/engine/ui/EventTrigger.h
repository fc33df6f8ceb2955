// EventTrigger: a component that holds, per pointer event type, a list of callbacks.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/EventHandlers.h"
#include "kestrel/engine/ui/UIEvent.h"

namespace Engine
{

// The engine's event-trigger types, with its values.
enum class EventTriggerType
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

// Stands for the engine's event trigger: each pointer event it receives runs the callbacks of
// every entry of that type, entries in list order (only the eight pointer events are delivered
// headless). Main thread only.
class EventTrigger : public ScriptBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
    }

    using TriggerEvent = UIEvent<BaseEventData*>;
    struct Entry
    {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        TriggerEvent callback;
    };

    EventTrigger() = default;

    // Shared so that a callback list handed out stays valid while the entry is removed.
    std::vector<std::shared_ptr<Entry>> triggers;

    void OnPointerEnter(PointerEventData& eventData) override
    {
        Run(EventTriggerType::PointerEnter, eventData);
    }
    void OnPointerExit(PointerEventData& eventData) override
    {
        Run(EventTriggerType::PointerExit, eventData);
    }
    void OnPointerDown(PointerEventData& eventData) override
    {
        Run(EventTriggerType::PointerDown, eventData);
    }
    void OnPointerUp(PointerEventData& eventData) override { Run(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(PointerEventData& eventData) override
    {
        Run(EventTriggerType::PointerClick, eventData);
    }
    void OnBeginDrag(PointerEventData& eventData) override { Run(EventTriggerType::BeginDrag, eventData); }
    void OnDrag(PointerEventData& eventData) override { Run(EventTriggerType::Drag, eventData); }
    void OnEndDrag(PointerEventData& eventData) override { Run(EventTriggerType::EndDrag, eventData); }

private:
    void Run(EventTriggerType type, PointerEventData& eventData)
    {
        const std::vector<std::shared_ptr<Entry>> entries = triggers;
        for (const std::shared_ptr<Entry>& entry : entries)
        {
            if (entry->eventID == type)
            {
                entry->callback.Invoke(&eventData);
            }
        }
    }
};

}  // namespace Engine
