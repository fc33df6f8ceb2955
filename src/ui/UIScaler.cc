// UIScaler: the aspect ratio and the three curve lookups.
#include "kestrel/ui/UIScaler.h"

#include "kestrel/engine/device/Screen.h"
#include "kestrel/shell/EngineExtension.h"

namespace KTOV_Lumen::Slot
{

using Common::Utility::EngineExtension;

// Drives one rect's scale and left and top offsets from the screen's aspect ratio, recomputed in
// full at each refresh. Awake must cache the rect first: RefreshRectTransform and GetCurrentScale
// work from it, and a transform that is no RectTransform leaves it null.
void UIScaler::Awake()
{
    rectTransform = dynamic_cast<::Engine::RectTransform*>(transform());
}

void UIScaler::SetMachineId(int id)
{
    machineId = id;
    RefreshRectTransform();
}

::Engine::Vector2 UIScaler::GetCurrentScale() const
{
    const ::Engine::RectTransform* rect = rectTransform.Get();
    if (rect == nullptr)
    {
        return {1, 1};
    }
    const ::Engine::Vector3 scale = rect->localScale();
    return {scale.x, scale.y};
}

void UIScaler::RefreshRectTransform()
{
    ::Engine::RectTransform* rect = rectTransform.Get();
    const auto width = static_cast<float>(::Engine::Screen::width());
    const auto height = static_cast<float>(::Engine::Screen::height());
    if (rect == nullptr || !(width > 0) || !(height > 0))
    {
        return;
    }
    float ratio = width / height;
    // A 1080 x 1920 screen gives 0.5625, turned into about 1.78, the same curve input as 1920 x
    // 1080.
    if (ratio < 1)
    {
        ratio = 1 / ratio;
    }
    if (AdaptRectTransfromScaleEnabled)
    {
        // Replaces the scale instead of multiplying it, so repeated refreshes do not add up.
        const float c = CurveRectTransformScale.Evaluate(ratio);
        rect->SetLocalScale({c, c, 1});
    }
    if (AdaptRectTransformLeftEnabled)
    {
        EngineExtension::SetLeft(rect, CurveRectTransformLeft.Evaluate(ratio));
    }
    if (AdaptRectTransformTopEnabled)
    {
        EngineExtension::SetTop(rect, CurveRectTransformTop.Evaluate(ratio));
    }
}

}  // namespace KTOV_Lumen::Slot
