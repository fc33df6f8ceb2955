// FifoRing<T>: a first-in, first-out queue over one growing array, so steady push/pop traffic
// allocates nothing (std::deque allocates and frees blocks as it walks forward).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace CustomDataStruct
{

template <class T>
class FifoRing
{
public:
    bool Empty() const { return m_Count == 0; }
    size_t Count() const { return m_Count; }

    void Push(T value)
    {
        if (m_Count == m_Slots.size())
        {
            Grow();
        }
        m_Slots[(m_Head + m_Count) % m_Slots.size()] = std::move(value);
        ++m_Count;
    }

    // The oldest element; the queue must not be empty.
    T Pop()
    {
        T value = std::move(m_Slots[m_Head]);
        m_Slots[m_Head] = T();
        m_Head = (m_Head + 1) % m_Slots.size();
        --m_Count;
        return value;
    }

private:
    void Grow()
    {
        std::vector<T> slots(m_Slots.empty() ? 4 : m_Slots.size() * 2);
        for (size_t i = 0; i < m_Count; ++i)
        {
            slots[i] = std::move(m_Slots[(m_Head + i) % m_Slots.size()]);
        }
        m_Slots = std::move(slots);
        m_Head = 0;
    }

    std::vector<T> m_Slots;
    size_t m_Head = 0;
    size_t m_Count = 0;
};

}  // namespace CustomDataStruct
