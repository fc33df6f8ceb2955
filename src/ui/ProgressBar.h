// ProgressBar: a slider whose value eases toward a target fraction at a fixed speed.
#pragma once

#include <functional>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Slider.h"

namespace KTOV_Lumen::Slot
{

// Each frame the slider moves m_Speed slider units per unscaled second toward min + range x
// m_Progress and reports OnFinish once it gets there; a speed of 0 or less jumps without a
// report. Nothing happens without a slider or with a range of about 0. Main thread only.
class ProgressBar : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_Slider", &ProgressBar::m_Slider)
            .Field("m_Progress", &ProgressBar::m_Progress)
            .Field("m_Speed", &ProgressBar::m_Speed)
            .Property(
                "OnFinish", +[](const ProgressBar&) { return nullptr; },
                +[](ProgressBar& b, std::function<void(float)> f) { b.OnFinish = std::move(f); })
            .Property("Progress", &ProgressBar::Progress, &ProgressBar::SetProgress)
            .Property("DisplayProgress", &ProgressBar::DisplayProgress)
            .Property("Speed", &ProgressBar::Speed, &ProgressBar::SetSpeed)
            .Method("ForceSetProgress", &ProgressBar::ForceSetProgress);
    }

    ::Engine::Ref<::Engine::Slider> m_Slider;  // found on the same object when unset
    float m_Progress = 0;                      // the target fraction
    float m_Speed = 0;                         // slider units per unscaled second

    std::function<void(float)> OnFinish;

    float Progress() const { return m_Progress; }
    // The target only; the slider gets there frame by frame.
    void SetProgress(float progress) { m_Progress = progress; }
    // (value - min) / range; 0 without a slider or for a range of 0.
    float DisplayProgress();
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    // Target and slider at once, then OnFinish(progress), even for a range of about 0.
    void ForceSetProgress(float progress);

protected:
    void Update() override;

private:
    ::Engine::Slider* Slider();
};

}  // namespace KTOV_Lumen::Slot
