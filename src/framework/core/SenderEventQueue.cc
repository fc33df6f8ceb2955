// A taken slot keeps only its sender alive (until the next take); its arguments pointer is left
// in place and never destroyed, since the caller owns those arguments now.
#include "kestrel/framework/core/SenderEventQueue.h"

namespace VEX::Kestrel::Core
{

SenderEventQueue::~SenderEventQueue()
{
    Clear();
    std::allocator<Slot>().deallocate(m_Data, m_Capacity);
}

void SenderEventQueue::Grow()
{
    size_t capacity = m_Capacity == 0 ? 64 : m_Capacity * 2;
    Slot* data = std::allocator<Slot>().allocate(capacity);
    size_t n = 0;
    for (size_t i = m_Head; i < m_Count; ++i, ++n)
    {
        std::construct_at(&data[n], std::move(m_Data[i]));
        std::destroy_at(&m_Data[i]);
    }
    DestroyTakenSender();
    std::allocator<Slot>().deallocate(m_Data, m_Capacity);
    m_Data = data;
    m_Capacity = capacity;
    m_Head = 0;
    m_Count = n;
}

void SenderEventQueue::Push(SenderEventPair&& pair)
{
    if (Empty() && !m_HasTakenSender)
    {
        m_Head = m_Count = 0;  // reuse the storage from its start
    }
    if (m_Count == m_Capacity)
    {
        Grow();
    }
    const int eventId = pair.EventArgs->EventId();
    std::construct_at(&m_Data[m_Count], Slot{std::move(pair), eventId});
    ++m_Count;
}

void SenderEventQueue::DropWaiting()
{
    for (size_t i = m_Head; i < m_Count; ++i)
    {
        std::destroy_at(&m_Data[i]);
    }
    m_Count = m_Head;
}

void SenderEventQueue::Clear()
{
    DropWaiting();
    DestroyTakenSender();
    m_Head = m_Count = 0;
}

void SenderEventQueue::Swap(SenderEventQueue& other) noexcept
{
    std::swap(m_Data, other.m_Data);
    std::swap(m_Head, other.m_Head);
    std::swap(m_Count, other.m_Count);
    std::swap(m_Capacity, other.m_Capacity);
    std::swap(m_HasTakenSender, other.m_HasTakenSender);
}

}  // namespace VEX::Kestrel::Core
