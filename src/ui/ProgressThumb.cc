// ProgressThumb: follows the fill amount along the fill's axis.
#include "kestrel/ui/ProgressThumb.h"

#include "kestrel/engine/object/GameObject.h"

namespace KTOV_Lumen::Slot
{

void ProgressThumb::Awake()
{
    if (m_RectTransform.Get() == nullptr)
    {
        m_RectTransform = GetComponent<::Engine::RectTransform>();
    }
}

// Running after the Update phase lets the marker follow fill changes made there in the same frame.
void ProgressThumb::LateUpdate()
{
    ::Engine::Image* fill = m_FillImage.Get();
    if (fill == nullptr)
    {
        return;
    }
    // Looked up again in case Awake found no rect or the reference has since gone.
    if (m_RectTransform.Get() == nullptr)
    {
        m_RectTransform = GetComponent<::Engine::RectTransform>();
    }
    ::Engine::RectTransform* rect = m_RectTransform.Get();
    if (rect == nullptr)
    {
        return;
    }
    // With limits -100 and 100, a fill of 0.25 gives -50; a maximum below the minimum reverses the
    // direction.
    const float pos = m_PositionMin + (m_PositionMax - m_PositionMin) * fill->fillAmount();
    ::Engine::Vector2 at = rect->anchoredPosition();
    switch (fill->fillMethod())
    {
        case ::Engine::Image::FillMethod::Horizontal:
            at.x = pos;
            break;
        case ::Engine::Image::FillMethod::Vertical:
            at.y = pos;
            break;
        default:
            // Returning here skips the write below.
            return;
    }
    rect->SetAnchoredPosition(at);
}

}  // namespace KTOV_Lumen::Slot
