// SenderEventQueue: the event bus's first-in first-out queue of waiting events.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "kestrel/framework/core/SenderEventPair.h"

namespace VEX::Kestrel::Core
{

// Queued events in order, each with its event id read when queued; the storage is kept when
// emptied, so a steady flow allocates nothing, and taking an event only reads its slot.
class SenderEventQueue
{
public:
    SenderEventQueue() = default;
    ~SenderEventQueue();
    SenderEventQueue(const SenderEventQueue&) = delete;
    SenderEventQueue& operator=(const SenderEventQueue&) = delete;

    // The pair's arguments must be given; their EventId is read here.
    void Push(SenderEventPair&& pair);
    bool Empty() const { return m_Head == m_Count; }
    size_t Size() const { return m_Count - m_Head; }

    // The front event, taken out of the queue: its arguments now belong to the caller, and its
    // sender stays valid until the next TakeFront or Clear, which destroy it.
    struct Taken
    {
        const std::any& sender;
        std::unique_ptr<BaseEventArgs> eventArgs;
        int eventId;
    };
    Taken TakeFront()
    {
        DestroyTakenSender();
        Slot& slot = m_Data[m_Head++];
        m_HasTakenSender = true;
        // The slot's unique_ptr is left as it is and never destroyed: the pointer is handed over.
        return Taken{slot.pair.Sender, std::unique_ptr<BaseEventArgs>(slot.pair.EventArgs.get()),
                     slot.eventId};
    }

    // Destroys the events still waiting; the sender of the last one taken stays valid.
    void DropWaiting();
    // Destroys every waiting event and the sender of the last one taken; keeps the storage.
    void Clear();
    void Swap(SenderEventQueue& other) noexcept;

private:
    struct Slot
    {
        SenderEventPair pair;
        int eventId;
    };

    void DestroyTakenSender()
    {
        if (m_HasTakenSender)
        {
            m_HasTakenSender = false;
            std::destroy_at(&m_Data[m_Head - 1].pair.Sender);
        }
    }
    void Grow();

    Slot* m_Data = nullptr;
    size_t m_Head = 0;   // first waiting slot; slots before it have been taken
    size_t m_Count = 0;  // slots constructed, taken or not
    size_t m_Capacity = 0;
    bool m_HasTakenSender = false;  // slot m_Head - 1 still holds a live sender
};

}  // namespace VEX::Kestrel::Core
