// ListenerList: listeners that may be added and removed while they are being called.
#pragma once

#include <algorithm>
#include <atomic>
#include <concepts>
#include <memory>
#include <mutex>
#include <vector>

namespace VEX::Kestrel::Core
{

// The lock of a list that one thread uses.
struct NoLock
{
    void lock() {}
    void unlock() {}
};

namespace detail
{
// One counter for every list, so ids never repeat in the process, also across lists that share
// one removal call.
inline int NextListenerId()
{
    static std::atomic<int> s_Next{1};
    return s_Next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

// A dispatch (ForEach, Invoke) calls the listeners present when it starts, in the order added: one
// added meanwhile waits for the next dispatch, one removed meanwhile is skipped, so a listener is
// never called once its removal has returned on the dispatching thread. Dispatches may nest. What
// a listener throws ends the dispatch and goes to its caller; the list stays as it was changed.
// Destroying the list during a dispatch skips its remaining listeners. With Mutex = std::mutex any
// thread may add, remove and dispatch; listeners are called outside the lock.
template <class Listener, class Mutex = NoLock>
class ListenerList
{
public:
    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;
    ~ListenerList() { Clear(); }

    // Appends the listener and returns its id, unique in the process.
    int Add(Listener listener)
    {
        auto entry = std::make_shared<Entry>(std::move(listener), detail::NextListenerId());
        const int id = entry->id;
        std::lock_guard<Mutex> lock(m_Mutex);
        m_Entries.push_back(std::move(entry));
        return id;
    }

    // False when no listener has the id.
    bool Remove(int id)
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        return EraseWhere([id](const Entry& e) { return e.id == id; }, true) > 0;
    }

    // Removes the last listener equal to listener (a delegate's "-="); false when there is none.
    bool RemoveLast(const Listener& listener) requires std::equality_comparable<Listener>
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        auto last = std::find_if(m_Entries.rbegin(), m_Entries.rend(),
                                 [&](const auto& e) { return e->listener == listener; });
        if (last == m_Entries.rend())
        {
            return false;
        }
        (*last)->removed.store(true, std::memory_order_release);
        m_Entries.erase(std::next(last).base());
        return true;
    }

    // Removes every listener equal to listener; returns how many.
    int RemoveAll(const Listener& listener) requires std::equality_comparable<Listener>
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        return EraseWhere([&](const Entry& e) { return e.listener == listener; }, false);
    }

    void Clear()
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        for (const auto& entry : m_Entries)
        {
            entry->removed.store(true, std::memory_order_release);
        }
        m_Entries.clear();
    }

    int Count() const
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        return static_cast<int>(m_Entries.size());
    }
    bool Empty() const { return Count() == 0; }

    // call(listener) for each listener, as a dispatch: for callers that check or catch per call.
    template <class Call>
    void ForEach(Call&& call) const
    {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard<Mutex> lock(m_Mutex);
            if (m_Entries.empty())
            {
                return;
            }
            snapshot = m_Entries;
        }
        // From here on the list itself is not touched: a listener may destroy it.
        for (const auto& entry : snapshot)
        {
            if (!entry->removed.load(std::memory_order_acquire))
            {
                call(entry->listener);
            }
        }
    }

    template <class... A>
    void Invoke(const A&... args) const
    {
        ForEach([&](const Listener& listener) { listener(args...); });
    }

private:
    struct Entry
    {
        Entry(Listener l, int i) : listener(std::move(l)), id(i) {}
        const Listener listener;
        const int id;
        std::atomic<bool> removed{false};
    };

    template <class Pred>
    int EraseWhere(Pred pred, bool firstOnly)
    {
        int count = 0;
        for (auto it = m_Entries.begin(); it != m_Entries.end();)
        {
            if (!pred(**it))
            {
                ++it;
                continue;
            }
            (*it)->removed.store(true, std::memory_order_release);
            it = m_Entries.erase(it);
            ++count;
            if (firstOnly)
            {
                break;
            }
        }
        return count;
    }

    mutable Mutex m_Mutex;
    std::vector<std::shared_ptr<Entry>> m_Entries;
};

}  // namespace VEX::Kestrel::Core
