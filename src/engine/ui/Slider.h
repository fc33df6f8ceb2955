// Slider: a UI control whose value lies between a minimum and a maximum.
#pragma once

#include "kestrel/engine/ui/Selectable.h"

namespace Engine
{

// Stands for the engine's UI slider. Headless there is no handle or fill to move: the value is
// kept within [minValue, maxValue] (NaN counts as minValue).
class Slider : public Selectable
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Selectable>();
        d.Field("m_MinValue", &Slider::m_MinValue)
            .Field("m_MaxValue", &Slider::m_MaxValue)
            .Field("m_Value", &Slider::m_Value)
            .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
            .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
            .Property("value", &Slider::value, &Slider::SetValue);
    }

    Slider() = default;

    float minValue() const { return m_MinValue; }
    void SetMinValue(float value);
    float maxValue() const { return m_MaxValue; }
    void SetMaxValue(float value);
    float value() const { return m_Value; }
    void SetValue(float value);

private:
    float Clamped(float value) const;

    float m_MinValue = 0;
    float m_MaxValue = 1;
    float m_Value = 0;
};

}  // namespace Engine
