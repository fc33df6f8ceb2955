// HorizontalScroll: a fixed step per frame; the last step lands exactly on the target width.
#include "kestrel/ui/HorizontalScroll.h"

#include <cmath>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/shell/LuaUtils.h"

namespace KTOV_Lumen::Slot
{

// Animates a width in Update and applies it to the ends and the mask in LateUpdate. Open and Close
// only set m_Status, which selects the target and the completion listener; reaching the target
// returns it to Static.
void HorizontalScroll::Update()
{
    if (m_Status == ScrollStatus::Static)
    {
        return;
    }
    const bool opening = m_Status == ScrollStatus::Open;
    const float target = opening ? m_OpenWidth : m_CloseWidth;
    const float step = ::Engine::Time::unscaledDeltaTime() * m_OpenCloseSpeed;
    // Snapping prevents overshoot: at width 990 with target 1000 and a step of 20, the width
    // becomes 1000, not 1010.
    if (std::fabs(target - m_Width) < step)
    {
        m_Width = target;
        // A copy: the report may set a new listener.
        const std::function<void()> report = opening ? m_OnOpenComplete : m_OnCloseComplete;
        if (report)
        {
            report();
        }
        m_Status = ScrollStatus::Static;
        return;
    }
    m_Width += target > m_Width ? step : -step;
}

void HorizontalScroll::LateUpdate()
{
    // The comparison ignores m_Status, so a width set through SetWidth is laid out even while the
    // bar is static.
    if (::Engine::Mathf::Approximately(m_Width, m_LastWidth))
    {
        return;
    }
    if (::Engine::RectTransform* left = m_Left.Get())
    {
        // A width of 1000 puts the ends at -500 and 500; their y is kept.
        left->SetAnchoredPosition({-m_Width / 2, left->anchoredPosition().y});
    }
    if (::Engine::RectTransform* right = m_Right.Get())
    {
        right->SetAnchoredPosition({m_Width / 2, right->anchoredPosition().y});
    }
    if (::Engine::RectTransform* mask = m_Mask.Get())
    {
        LuaUtils::SetWidth(mask, m_Width);
    }
    m_LastWidth = m_Width;
}

}  // namespace KTOV_Lumen::Slot
