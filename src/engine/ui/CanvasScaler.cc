// CanvasScaler: keeps the match value within its range.
#include "kestrel/engine/ui/CanvasScaler.h"

#include <cmath>

namespace Engine
{

void CanvasScaler::SetMatchWidthOrHeight(float value)
{
    m_MatchWidthOrHeight = std::isnan(value) ? 0.0f : std::fmin(1.0f, std::fmax(0.0f, value));
}

}  // namespace Engine
