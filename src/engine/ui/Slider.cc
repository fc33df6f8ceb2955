// Slider: the value follows the range whenever either changes.
#include "kestrel/engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace Engine
{

float Slider::Clamped(float value) const
{
    if (std::isnan(value))
    {
        return m_MinValue;
    }
    // A reversed range still holds its value between the two ends.
    return std::clamp(value, std::min(m_MinValue, m_MaxValue), std::max(m_MinValue, m_MaxValue));
}

void Slider::SetMinValue(float value)
{
    m_MinValue = value;
    m_Value = Clamped(m_Value);
}

void Slider::SetMaxValue(float value)
{
    m_MaxValue = value;
    m_Value = Clamped(m_Value);
}

void Slider::SetValue(float value)
{
    m_Value = Clamped(value);
}

}  // namespace Engine
