// UIEvent: the listener list of a UI control (a button's click, a dropdown's value change).
#pragma once

#include <algorithm>
#include <vector>

#include "framework/core/Delegate.h"

namespace Engine
{

// Stands for the engine's UI event. Listeners are delegates, so the one added can be removed
// again (also a script function, which the binding gives an identity). Invoke calls the
// listeners present when it starts, in the order they were added; one removed meanwhile is
// skipped. What a listener throws goes to the caller of Invoke. Main thread only.
template <class... Args>
class UIEvent
{
public:
    using Listener = VEX::Kestrel::Core::Delegate<void(Args...)>;

    void AddListener(Listener listener)
    {
        if (listener)
        {
            m_Listeners.push_back(Entry{std::move(listener), m_NextSerial++});
        }
    }

    // Removes every entry equal to the listener; false when there was none.
    bool RemoveListener(const Listener& listener)
    {
        const auto removed =
            std::erase_if(m_Listeners, [&](const Entry& e) { return e.listener == listener; });
        return removed > 0;
    }

    void RemoveAllListeners() { m_Listeners.clear(); }
    int GetListenerCount() const { return static_cast<int>(m_Listeners.size()); }

    void Invoke(Args... args)
    {
        const std::vector<Entry> snapshot = m_Listeners;
        for (const Entry& entry : snapshot)
        {
            const bool present = std::any_of(m_Listeners.begin(), m_Listeners.end(),
                                             [&](const Entry& e) { return e.serial == entry.serial; });
            if (present)
            {
                entry.listener(args...);
            }
        }
    }

private:
    struct Entry
    {
        Listener listener;
        unsigned long long serial;
    };

    std::vector<Entry> m_Listeners;
    unsigned long long m_NextSerial = 1;
};

}  // namespace Engine
