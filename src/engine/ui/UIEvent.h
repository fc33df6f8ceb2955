// UIEvent: the listener list of a UI control (a button's click, a dropdown's value change).
#pragma once

#include "kestrel/framework/core/Delegate.h"
#include "kestrel/framework/core/ListenerList.h"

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
            m_Listeners.Add(std::move(listener));
        }
    }

    // Removes every entry equal to the listener; false when there was none.
    bool RemoveListener(const Listener& listener) { return m_Listeners.RemoveAll(listener) > 0; }

    void RemoveAllListeners() { m_Listeners.Clear(); }
    int GetListenerCount() const { return m_Listeners.Count(); }

    void Invoke(Args... args) { m_Listeners.Invoke(args...); }

private:
    VEX::Kestrel::Core::ListenerList<Listener> m_Listeners;
};

}  // namespace Engine
