// SlotProgressBar: the launch and loading bar in whole percent, stepping 5 points per frame.
#pragma once

#include <functional>
#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"

namespace KTOV_Lumen::Slot
{

// A bar whose shown percent climbs towards a target by 5 points a frame and never goes back; as
// the launch bar it marks the launch finished at 40 percent, which the launch screen waits for.
class SlotProgressBar : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("BarValue", &SlotProgressBar::BarValue)
            .Field("DecValue", &SlotProgressBar::DecValue)
            .Field("TipValue", &SlotProgressBar::TipValue)
            .Field("TipBg", &SlotProgressBar::TipBg)
            .Field("m_Progress", &SlotProgressBar::m_Progress)
            .Field("IsLaunchLoading", &SlotProgressBar::IsLaunchLoading)
            .Field("lbTrans", &SlotProgressBar::lbTrans)
            .Field("previousProgress", &SlotProgressBar::previousProgress)
            .Field("currentProgress", &SlotProgressBar::currentProgress)
            .Field("sliderWidth", &SlotProgressBar::sliderWidth)
            .Field("launchLogoPlayEnd", &SlotProgressBar::launchLogoPlayEnd)
            .Field("isLaunchFinished", &SlotProgressBar::isLaunchFinished)
            .Field("isLoadingFinished", &SlotProgressBar::isLoadingFinished)
            .Constant("MaxProgress", MaxProgress)
            .Constant("LaunchFinishedProgress", LaunchFinishedProgress)
            .Property(
                "OnLoadingFinishedCallback", +[](const SlotProgressBar&) { return nullptr; },
                +[](SlotProgressBar& b, std::function<void()> f)
                { b.OnLoadingFinishedCallback = std::move(f); })
            .Property("Progress", &SlotProgressBar::Progress, &SlotProgressBar::SetProgress)
            .Property("DisplayCoinsCount", &SlotProgressBar::DisplayCoinsCount)
            .Method("ForceSetProgress", &SlotProgressBar::ForceSetProgress)
            .Method("GetBarWidth", &SlotProgressBar::GetBarWidth)
            .Method("SetBarValue", &SlotProgressBar::SetBarValue)
            .Method("SetDecValue", &SlotProgressBar::SetDecValue)
            .Method("SetTipValue", &SlotProgressBar::SetTipValue)
            .Method("ForceSetCoins", &SlotProgressBar::ForceSetCoins)
            .Method("SetSliderWidth", &SlotProgressBar::SetSliderWidth)
            .Method("IsLoadingFinished", &SlotProgressBar::IsLoadingFinished)
            .Method("IsLaunchLoadingFinished", &SlotProgressBar::IsLaunchLoadingFinished);
    }

    static constexpr int MaxProgress = 100;
    static constexpr int LaunchFinishedProgress = 40;

    // Scene settings.
    ::Engine::Ref<::Engine::Image> BarValue;         // the fill image
    ::Engine::Ref<::Engine::Text> DecValue;          // description text
    ::Engine::Ref<::Engine::Text> TipValue;          // tip text
    ::Engine::Ref<::Engine::Image> TipBg;            // tip background
    float m_Progress = 0;                            // never written by the bar itself
    bool IsLaunchLoading = false;                    // this bar is the launch bar
    ::Engine::Ref<::Engine::RectTransform> lbTrans;  // optional label riding on the fill's end

    int previousProgress = 0;  // the target, in whole percent
    int currentProgress = 0;   // the percent shown

    std::function<void()> OnLoadingFinishedCallback;
    int sliderWidth = 436;  // the fill width at 100 percent
    bool launchLogoPlayEnd = false;

    bool isLaunchFinished = false;
    bool isLoadingFinished = false;

    // Target := the fraction times 100, cut toward zero and not clamped (NaN counts as 0, values
    // past the int range stop at its ends); `immediately` has no effect.
    void ForceSetProgress(float progress, bool immediately);
    float Progress() const { return m_Progress; }
    // Ignored once the launch bar has finished with its logo; else target := clamp(value, 0, 1) x 100.
    void SetProgress(float value);
    int DisplayCoinsCount() const { return previousProgress; }

    // The fill image's width; 0 without a fill image.
    float GetBarWidth() const;
    // Fill width := sliderWidth x amount (height kept); the label moves to the fill's end.
    void SetBarValue(float amount);
    // Sets the description; the tip background shows exactly when the text is not empty.
    void SetDecValue(const std::string& strDec);
    void SetTipValue(const std::string& strTip);
    // Target and shown := preCoins; the fill follows at once.
    void ForceSetCoins(int preCoins);
    void SetSliderWidth(int width) { sliderWidth = width; }
    bool IsLoadingFinished() const { return isLoadingFinished; }
    bool IsLaunchLoadingFinished() const { return isLaunchFinished && launchLogoPlayEnd; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Target 0, both finished flags cleared, tip background hidden; shown percent and logo flag stay.
    void Reset();
};

}  // namespace KTOV_Lumen::Slot
