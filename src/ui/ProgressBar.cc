// ProgressBar: the easing step and the finish report.
#include "kestrel/ui/ProgressBar.h"

#include <cmath>

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"

namespace KTOV_Lumen::Slot
{

using ::Engine::Mathf;

::Engine::Slider* ProgressBar::Slider()
{
    if (m_Slider.Get() == nullptr)
    {
        m_Slider = GetComponent<::Engine::Slider>();
    }
    return m_Slider.Get();
}

float ProgressBar::DisplayProgress()
{
    ::Engine::Slider* slider = Slider();
    if (slider == nullptr)
    {
        return 0;
    }
    const float range = slider->maxValue() - slider->minValue();
    // With min 20, max 120 and value 45 this gives 25 / 100 = 0.25.
    return range == 0 ? 0 : (slider->value() - slider->minValue()) / range;
}

void ProgressBar::ForceSetProgress(float progress)
{
    // Setting the target along with the slider keeps the next Update from easing back to the old
    // one.
    m_Progress = progress;
    if (::Engine::Slider* slider = Slider())
    {
        const float range = slider->maxValue() - slider->minValue();
        if (!Mathf::Approximately(range, 0))
        {
            slider->SetValue(slider->minValue() + range * progress);
        }
    }
    if (OnFinish)
    {
        OnFinish(progress);
    }
}

void ProgressBar::Update()
{
    ::Engine::Slider* slider = Slider();
    if (slider == nullptr)
    {
        return;
    }
    const float min = slider->minValue();
    const float range = slider->maxValue() - min;
    // The range is tested first, so DisplayProgress never divides by a near-zero range here. The
    // second test also ends the reports: once the target is reached, later frames return before
    // OnFinish.
    if (Mathf::Approximately(range, 0) || Mathf::Approximately(DisplayProgress(), m_Progress))
    {
        return;
    }
    // The fraction in slider units: min 20, range 100 and progress 0.25 give 45.
    const float target = min + range * m_Progress;
    if (m_Speed <= 0)
    {
        slider->SetValue(target);
        return;
    }
    const float step = m_Speed * ::Engine::Time::unscaledDeltaTime();
    const float gap = m_Progress - DisplayProgress();
    slider->SetValue(step > std::fabs(gap) ? target : slider->value() + step * Mathf::Sign(gap));
    // The fraction is read again because SetValue has just changed it.
    if (Mathf::Approximately(DisplayProgress(), m_Progress) && OnFinish)
    {
        OnFinish(m_Progress);
    }
}

}  // namespace KTOV_Lumen::Slot
