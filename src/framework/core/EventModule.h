// EventModule: the event bus. Events are queued from any thread and dispatched on the main thread
// at the next tick, or dispatched at once on the main thread.
#pragma once

#include <any>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kestrel/framework/core/BaseModule.h"
#include "kestrel/framework/core/IEventModule.h"
#include "kestrel/framework/core/SenderEventQueue.h"
#include "kestrel/framework/core/SetOnce.h"

namespace VEX::Kestrel::Core
{

// Listeners per event id, called in registration order on the main thread; after each dispatch
// the arguments go to the releaser. Only SendEvent may be called from other threads.
class EventModule final : public BaseModule, public IEventModule
{
public:
    EventModule();
    ~EventModule() override;

    void Init() override;
    void ShutDown() override;
    void Update(TimeStruct timeStruct) override;

    // Fails "Main thread ID has already been set." on a second call.
    void SetMainThreadId(int value) override;
    std::shared_ptr<IEventArgsReleaser> EventArgsReleaser() const override;
    void SetEventArgsReleaser(std::shared_ptr<IEventArgsReleaser> value) override;
    void AddEventListener(int eventId, const OnHearEvent& onHearEvent) override;
    void RemoveEventListener(int eventId, const OnHearEvent& onHearEvent) override;
    // Any thread: queues the event for the next tick. Null arguments fail for "e".
    void SendEvent(std::any sender, std::unique_ptr<BaseEventArgs> e) override;
    // Main thread: dispatches at once; a failing listener's error is raised again after release.
    // On a failed check the arguments are destroyed without reaching the releaser.
    void SendEventNow(std::any sender, std::unique_ptr<BaseEventArgs> eventArgs) override;

private:
    // One id's listeners. A dispatch calls them in place; a change made while a dispatch uses
    // them goes to a fresh copy, so running dispatches keep the set they started with.
    struct ListenerList
    {
        std::vector<OnHearEvent> listeners;
        int inUse = 0;
    };
    using ListenerSlot = std::unique_ptr<ListenerList>;

    void CheckMainThreadOrThrow() const;
    ListenerList* FindListeners(int eventId) const;
    ListenerList& WritableListenersOf(int eventId);
    void Retire(ListenerSlot& slot);
    void Dispatch(const std::any& sender, std::unique_ptr<BaseEventArgs> eventArgs, int eventId);

    SetOnce<int> m_MainThreadId;
    // Ids are small and handed out from 1, so most lists sit in a table indexed by id; any other
    // id a caller uses goes to the map.
    std::vector<ListenerSlot> m_ListenersById;
    std::unordered_map<int, ListenerSlot> m_Listeners;
    // Lists replaced while a dispatch was using them, freed once no dispatch uses them.
    std::vector<ListenerSlot> m_RetiredListeners;
    std::mutex m_EventQueueLock;
    SenderEventQueue m_EventQueue;
    // The batch of the current tick.
    SenderEventQueue m_UpdateEventQueue;
    int m_UpdateDepth = 0;
    std::shared_ptr<IEventArgsReleaser> m_EventArgsReleaser;
};

}  // namespace VEX::Kestrel::Core
