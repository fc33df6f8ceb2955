// CanvasGroup: keeps alpha within its range.
#include "kestrel/engine/ui/CanvasGroup.h"

#include <cmath>

namespace Engine
{

void CanvasGroup::SetAlpha(float value)
{
    m_Alpha = std::isnan(value) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, value));
}

}  // namespace Engine
