// Dispatch calls each id's listener list in place: a listener that changes the list during a
// dispatch changes a fresh copy (copy on write), so the common dispatch copies and allocates
// nothing. The two queues are swapped at each tick, so their storage is reused.
#include "kestrel/framework/core/EventModule.h"

#include <algorithm>
#include <utility>

#include "kestrel/framework/core/DefaultEventArgsReleaser.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/ThreadId.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core
{

namespace
{

// Takes events from any thread and runs their listeners on the main thread. SendEvent pushes to
// m_EventQueue under the lock, Update swaps that queue for a batch and dispatches it unlocked, and
// SendEventNow goes straight to Dispatch. While a dispatch runs, it counts itself in the list's
// inUse, which makes WritableListenersOf replace the list instead of editing it and makes Retire
// keep it alive. The main thread id has to be set before the methods that check the thread are
// used.
constexpr int kTableIds = 256;  // ids below this use the table

}  // namespace

EventModule::EventModule() : m_EventArgsReleaser(std::make_shared<DefaultEventArgsReleaser>()) {}

EventModule::~EventModule() = default;

void EventModule::CheckMainThreadOrThrow() const
{
    const int mainThreadId = m_MainThreadId.Get("Main thread ID not set yet.");
    int current = CurrentThreadId();
    if (current != mainThreadId)
    {
        throw InvalidOperationException(
            Utility::Text::Format("Current thread {0} is not the main thread {1}.", current, mainThreadId));
    }
}

void EventModule::SetMainThreadId(int value)
{
    m_MainThreadId.Set(value, "Main thread ID has already been set.");
}

std::shared_ptr<IEventArgsReleaser> EventModule::EventArgsReleaser() const
{
    return m_EventArgsReleaser;
}

void EventModule::SetEventArgsReleaser(std::shared_ptr<IEventArgsReleaser> value)
{
    CheckMainThreadOrThrow();
    // Dispatch calls the releaser without testing it, so null must not get in.
    if (!value)
    {
        throw ArgumentNullException("value");
    }
    m_EventArgsReleaser = std::move(value);
}

void EventModule::Init()
{
    CheckMainThreadOrThrow();
    BaseModule::Init();
}

inline EventModule::ListenerList* EventModule::FindListeners(int eventId) const
{
    // Id 255 is looked up in the table, while 256 and negative ids go to the map. An id beyond the
    // table's current size simply has no listeners yet, so a lookup never grows it.
    if (eventId >= 0 && eventId < kTableIds)
    {
        return static_cast<size_t>(eventId) < m_ListenersById.size() ? m_ListenersById[eventId].get()
                                                                     : nullptr;
    }
    auto it = m_Listeners.find(eventId);
    return it == m_Listeners.end() ? nullptr : it->second.get();
}

// Leaves the slot empty in either case. A list in use is parked, because a dispatch further up the
// stack is still iterating over it; otherwise it is freed at once.
void EventModule::Retire(ListenerSlot& slot)
{
    if (slot && slot->inUse > 0)
    {
        m_RetiredListeners.push_back(std::move(slot));
    }
    slot.reset();
}

EventModule::ListenerList& EventModule::WritableListenersOf(int eventId)
{
    ListenerSlot* slot;
    if (eventId >= 0 && eventId < kTableIds)
    {
        if (static_cast<size_t>(eventId) >= m_ListenersById.size())
        {
            // Grows only as far as needed: id 5 on an empty table makes six slots. Resizing moves
            // the owning pointers and not the lists, so a running dispatch keeps a valid list.
            m_ListenersById.resize(static_cast<size_t>(eventId) + 1);
        }
        slot = &m_ListenersById[eventId];
    }
    else
    {
        slot = &m_Listeners[eventId];
    }
    if (!*slot)
    {
        *slot = std::make_unique<ListenerList>();
    }
    else if ((*slot)->inUse > 0)
    {
        // The copy starts with inUse at 0, so further changes during the same dispatch edit it
        // directly instead of copying again.
        auto copy = std::make_unique<ListenerList>();
        copy->listeners = (*slot)->listeners;
        Retire(*slot);
        *slot = std::move(copy);
    }
    return **slot;
}

void EventModule::AddEventListener(int eventId, const OnHearEvent& onHearEvent)
{
    CheckMainThreadOrThrow();
    CheckStateOrThrow();
    if (!onHearEvent)
    {
        throw ArgumentNullException("onHearEvent");
    }
    // Duplicates are not filtered: a delegate added twice is called twice, and each removal takes
    // out one entry, the earliest.
    WritableListenersOf(eventId).listeners.push_back(onHearEvent);
}

void EventModule::RemoveEventListener(int eventId, const OnHearEvent& onHearEvent)
{
    CheckMainThreadOrThrow();
    CheckStateOrThrow();
    if (!onHearEvent)
    {
        throw ArgumentNullException("onHearEvent");
    }
    ListenerList* current = FindListeners(eventId);
    // An unknown id or listener is ignored. Searching before asking for a writable list also
    // avoids a needless copy.
    if (!current)
    {
        return;
    }
    auto found = std::find(current->listeners.begin(), current->listeners.end(), onHearEvent);
    if (found == current->listeners.end())
    {
        return;
    }
    // Kept as an index because WritableListenersOf may return a fresh copy, to which the iterator
    // would not belong.
    const auto index = found - current->listeners.begin();
    std::vector<OnHearEvent>& listeners = WritableListenersOf(eventId).listeners;
    listeners.erase(listeners.begin() + index);
}

void EventModule::SendEvent(std::any sender, std::unique_ptr<BaseEventArgs> e)
{
    CheckStateOrThrow();
    if (!e)
    {
        throw ArgumentNullException("e");
    }
    std::lock_guard<std::mutex> guard(m_EventQueueLock);
    m_EventQueue.Push(SenderEventPair{std::move(sender), std::move(e)});
}

void EventModule::SendEventNow(std::any sender, std::unique_ptr<BaseEventArgs> eventArgs)
{
    CheckMainThreadOrThrow();
    CheckStateOrThrow();
    if (!eventArgs)
    {
        throw ArgumentNullException("eventArgs");
    }
    // Read before the call because argument evaluation order is not fixed: the move could empty
    // eventArgs before EventId() runs.
    const int eventId = eventArgs->EventId();
    Dispatch(sender, std::move(eventArgs), eventId);
}

// Inlined into the tick's loop, which is where nearly every dispatch runs.
[[gnu::always_inline]] inline void EventModule::Dispatch(const std::any& sender,
                                                         std::unique_ptr<BaseEventArgs> eventArgs,
                                                         int eventId)
{
    if (ListenerList* list = FindListeners(eventId))
    {
        // A count rather than a flag, since a listener may send the same id again; the inner
        // dispatch raises it to 2, and its end must not release the list for the outer one.
        ++list->inUse;
        try
        {
            const std::vector<OnHearEvent>& listeners = list->listeners;
            for (size_t i = 0, n = listeners.size(); i < n; ++i)
            {
                listeners[i](sender, *eventArgs);
            }
        }
        catch (...)
        {
            --list->inUse;
            m_EventArgsReleaser->Release(std::move(eventArgs));
            throw;
        }
        --list->inUse;
        if (!m_RetiredListeners.empty())
        {
            // Lists still used by an outer dispatch have a count above zero and stay for a later
            // sweep.
            std::erase_if(m_RetiredListeners, [](const ListenerSlot& l) { return l->inUse == 0; });
        }
    }
    m_EventArgsReleaser->Release(std::move(eventArgs));
}

void EventModule::Update(TimeStruct)
{
    CheckMainThreadOrThrow();
    CheckStateOrThrow();
    // A tick from inside a listener takes over: the outer tick's remaining events are dropped,
    // and this one dispatches from a batch of its own.
    SenderEventQueue nestedBatch;
    SenderEventQueue& batch = m_UpdateDepth == 0 ? m_UpdateEventQueue : nestedBatch;
    // Leftovers of a tick ended by a failing listener are destroyed unseen by the releaser.
    batch.Clear();
    {
        std::lock_guard<std::mutex> guard(m_EventQueueLock);
        // The lock covers only the swap. Listeners run without it and may call SendEvent, which
        // would otherwise lock the same mutex again; what they send lands in m_EventQueue for a
        // later tick.
        m_EventQueue.Swap(batch);
    }
    if (m_UpdateDepth > 0)
    {
        m_UpdateEventQueue.DropWaiting();
    }
    ++m_UpdateDepth;
    try
    {
        while (!batch.Empty())
        {
            // Checked before each event because a listener may have shut the module down. Reading
            // the two flags here saves the call in the normal case.
            if (!m_Inited.load(std::memory_order_relaxed) || m_HasShutDown.load(std::memory_order_relaxed))
            {
                CheckStateOrThrow();
            }
            SenderEventQueue::Taken taken = batch.TakeFront();
            Dispatch(taken.sender, std::move(taken.eventArgs), taken.eventId);
        }
    }
    catch (...)
    {
        // The depth must drop on failure too, or the next tick would be taken for a nested one.
        --m_UpdateDepth;
        throw;
    }
    --m_UpdateDepth;
}

void EventModule::ShutDown()
{
    CheckMainThreadOrThrow();
    CheckStateOrThrow();
    for (ListenerSlot& slot : m_ListenersById)
    {
        Retire(slot);
    }
    for (auto& [id, slot] : m_Listeners)
    {
        Retire(slot);
    }
    m_ListenersById.clear();
    m_Listeners.clear();
    {
        // Waiting events are destroyed; the releaser never sees them.
        std::lock_guard<std::mutex> guard(m_EventQueueLock);
        m_EventQueue.Clear();
    }
    // When a listener shuts the module down during a tick, Update is still looping over its batch,
    // so the batch is left alone and the loop's own state check ends the tick.
    if (m_UpdateDepth == 0)
    {
        m_UpdateEventQueue.Clear();
    }
    BaseModule::ShutDown();
}

}  // namespace VEX::Kestrel::Core
