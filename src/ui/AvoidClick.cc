// AvoidClick: count arithmetic wraps like the 32-bit counters it stands for, so no count can
// overflow into undefined behaviour.
#include "kestrel/ui/AvoidClick.h"

#include <cstdint>

#include "kestrel/framework/core/engine/Log.h"

namespace KTOV_Lumen::Slot
{

using VEX::Kestrel::Engine::Log;

namespace
{

// Keeps a click mask in step with one counter per tag and a running total. Increase, Decrease, Set
// and Clear move a tag and the total by the same amount, so the total stays the wrapped sum of the
// tag counts. Every operation updates the counters first, then the mask, and then runs the
// callback, which therefore sees the finished state. The arithmetic goes through uint32_t because
// signed overflow is undefined.
int Add(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int Sub(int a, int b)
{
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void AvoidClick::Awake()
{
    // The mask starts hidden whatever active state the scene saved, in line with a total of 0.
    if (m_Mask)
    {
        m_Mask->SetActive(false);
    }
}

void AvoidClick::Increase(int tag)
{
    m_AvoidClickCount = Add(m_AvoidClickCount, 1);
    // A new tag's entry is created as 0, so its first Increase gives 1.
    int& count = m_TagToAvoidClickCounts[tag];
    count = Add(count, 1);
    if (m_DebugLogEnabled)
    {
        Log::InfoFormat("[AvoidClick IncreaseAvoidClickCount] tag=[{0}], count={1}, tatalCount={2}.", tag,
                        count, m_AvoidClickCount);
    }
    ShowMask();
    Changed();
}

void AvoidClick::Decrease(int tag)
{
    // Only warns; the count still drops. A Decrease at 0 gives -1, and the next Increase merely
    // returns to 0, with the mask still hidden.
    if (m_AvoidClickCount <= 0)
    {
        Log::Warning("Avoid-click count is already <= 0.");
    }
    m_AvoidClickCount = Sub(m_AvoidClickCount, 1);
    auto found = m_TagToAvoidClickCounts.find(tag);
    // An unknown tag counts as 0, so its first Decrease stores -1.
    int count = -1;
    if (found == m_TagToAvoidClickCounts.end())
    {
        m_TagToAvoidClickCounts.emplace(tag, count);
    }
    else
    {
        if (found->second <= 0)
        {
            Log::WarningFormat("Avoid-click count for tag [{0}] is already <= 0.", tag);
        }
        found->second = Sub(found->second, 1);
        count = found->second;
    }
    if (m_DebugLogEnabled)
    {
        Log::InfoFormat("[AvoidClick DecreaseAvoidClickCount] tag=[{0}], count={1}, tatalCount={2}.", tag,
                        count, m_AvoidClickCount);
    }
    ShowMask();
    Changed();
}

void AvoidClick::Set(int tag, int count)
{
    SetCount(tag, count, false);
}

void AvoidClick::Clear(int tag)
{
    SetCount(tag, 0, true);
}

void AvoidClick::SetCount(int tag, int count, bool clearing)
{
    const int old = GetCount(tag);
    // Shifts the total by the tag's difference: with a total of 5, taking a tag from 3 to 1 gives
    // 5 + (1 - 3) = 3.
    m_AvoidClickCount = Add(m_AvoidClickCount, Sub(count, old));
    // Clear also ends here, so a cleared tag keeps an entry of 0 in GetCounts; ClearAll removes
    // the entries.
    m_TagToAvoidClickCounts[tag] = count;
    if (m_DebugLogEnabled)
    {
        if (clearing)
        {
            Log::InfoFormat("[AvoidClick Clear] tag=[{0}], totalCount={1}.", tag, m_AvoidClickCount);
        }
        else
        {
            Log::InfoFormat("[AvoidClick Set] tag=[{0}], count={1}, totalCount={2}.", tag, count,
                            m_AvoidClickCount);
        }
    }
    ShowMask();
    // Setting the value a tag already has does not run the callback, unlike ClearAll, which runs
    // it even when nothing was counted.
    if (count != old)
    {
        Changed();
    }
}

void AvoidClick::ClearAll()
{
    if (m_DebugLogEnabled)
    {
        Log::Info("[AvoidClick ClearAll]");
    }
    m_TagToAvoidClickCounts.clear();
    m_AvoidClickCount = 0;
    ShowMask();
    Changed();
}

int AvoidClick::GetCount(int tag) const
{
    auto found = m_TagToAvoidClickCounts.find(tag);
    return found == m_TagToAvoidClickCounts.end() ? 0 : found->second;
}

void AvoidClick::ShowMask()
{
    if (m_Mask)
    {
        // The total alone decides: tags at 2 and -2 add up to 0 and leave the mask hidden.
        m_Mask->SetActive(m_AvoidClickCount > 0);
    }
}

void AvoidClick::Changed()
{
    if (m_OnChange)
    {
        m_OnChange();
    }
}

}  // namespace KTOV_Lumen::Slot
