// CanvasScalerAdapter: listens to its rect's size changes for the life of the component.
#include "kestrel/ui/CanvasScalerAdapter.h"

#include "kestrel/engine/device/Screen.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace KTOV_Lumen::Slot
{

// Caches the scaler and the rect, then picks the match side at once and again at each size change
// of the rect.
void CanvasScalerAdapter::Awake()
{
    m_CanvasScaler = GetComponent<::Engine::CanvasScaler>();
    m_Rect = GetComponent<::Engine::RectTransform>();
    if (m_Rect)
    {
        m_Rect->onDimensionsChanged().AddListener({this, &CanvasScalerAdapter::RefreshCanvasScaler});
    }
    RefreshCanvasScaler();
}

void CanvasScalerAdapter::OnDestroy()
{
    if (m_Rect)
    {
        // The same object and method pair as in Awake identifies the listener; left registered, it
        // would call into a destroyed component.
        m_Rect->onDimensionsChanged().RemoveListener({this, &CanvasScalerAdapter::RefreshCanvasScaler});
    }
}

void CanvasScalerAdapter::RefreshCanvasScaler()
{
    ::Engine::CanvasScaler* scaler = m_CanvasScaler.Get();
    if (!scaler)
    {
        return;
    }
    scaler->SetScreenMatchMode(::Engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    const ::Engine::Vector2 reference = scaler->referenceResolution();
    const auto width = static_cast<float>(::Engine::Screen::width());
    const auto height = static_cast<float>(::Engine::Screen::height());
    // Comparing cross products avoids dividing. For a 1920 x 1080 reference, a 2340 x 1080 screen
    // gives 2527200 > 2073600, so height; 1024 x 768 gives 1105920 against 1474560, so width.
    // Equal ratios also give width.
    scaler->SetMatchWidthOrHeight(reference.y * width > reference.x * height ? 1.0f : 0.0f);
}

}  // namespace KTOV_Lumen::Slot
