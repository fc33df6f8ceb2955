// UIPortraitHelper: the mask's compensating scale.
#include "kestrel/ui/UIPortraitHelper.h"

#include "kestrel/engine/math/Mathf.h"

namespace KTOV_Lumen::Slot
{

// Cancels the parent's x and y scale on the mask by giving it the reciprocals, which ApplyDefault
// later sets back to 1; only the direct parent counts, not scales above it.
void UIPortraitHelper::ApplyPortraitMode()
{
    ::Engine::RectTransform* mask = _fullScreenMask.Get();
    if (!_needMinifyInPortraitMode || mask == nullptr || mask->parent() == nullptr)
    {
        return;
    }
    const ::Engine::Vector3 scale = mask->parent()->localScale();
    if (::Engine::Mathf::Approximately(scale.x, 0) || ::Engine::Mathf::Approximately(scale.y, 0))
    {
        return;
    }
    // A parent scaled to 0.5 gives the mask 2, a product of 1.
    mask->SetLocalScale({1 / scale.x, 1 / scale.y, 1});
}

void UIPortraitHelper::ApplyDefault()
{
    if (::Engine::RectTransform* mask = _fullScreenMask.Get(); _needMinifyInPortraitMode && mask != nullptr)
    {
        mask->SetLocalScale({1, 1, 1});
    }
}

}  // namespace KTOV_Lumen::Slot
