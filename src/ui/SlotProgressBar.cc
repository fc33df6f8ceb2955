// SlotProgressBar: the 5-points-per-frame climb, the launch-finished rule and the bar's texts.
#include "kestrel/ui/SlotProgressBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/SaturatingCast.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Added per frame, not per second, so the climb is faster at a higher frame rate.
constexpr int kStep = 5;

}  // namespace

void SlotProgressBar::ForceSetProgress(float progress, bool immediately)
{
    // Moves only the target; Update brings the bar to it. Unlike SetProgress, this neither limits
    // progress to 0..1 nor stops once the launch has finished.
    previousProgress = VEX::Kestrel::Core::SaturatingCast<int>(progress * MaxProgress);
}

void SlotProgressBar::SetProgress(float value)
{
    // Both flags are needed: until the logo has ended, a finished launch still accepts new
    // targets. Reset clears isLaunchFinished and so lifts the block.
    if (IsLaunchLoading && isLaunchFinished && launchLogoPlayEnd)
    {
        return;
    }
    // With a MaxProgress of 1000, 0.25 gives a target of 250 and 1.7 gives 1000.
    previousProgress = VEX::Kestrel::Core::SaturatingCast<int>(std::clamp(value, 0.0f, 1.0f) * MaxProgress);
}

float SlotProgressBar::GetBarWidth() const
{
    ::Engine::Image* bar = BarValue.Get();
    return bar ? bar->rectTransform()->sizeDelta().x : 0;
}

void SlotProgressBar::SetBarValue(float amount)
{
    const float width = static_cast<float>(sliderWidth) * amount;
    if (::Engine::Image* bar = BarValue.Get())
    {
        ::Engine::RectTransform* rect = bar->rectTransform();
        rect->SetSizeDelta({width, rect->sizeDelta().y});
    }
    if (::Engine::RectTransform* label = lbTrans.Get())
    {
        // The label's x equals the bar's width, so a width of 400 at 0.5 puts it at 200.
        label->SetAnchoredPosition({width, 0});
    }
}

void SlotProgressBar::SetDecValue(const std::string& strDec)
{
    ::Engine::Text* text = DecValue.Get();
    if (text == nullptr)
    {
        // Without the text, the tip background is left as it is too.
        return;
    }
    text->SetText(strDec);
    if (::Engine::Image* background = TipBg.Get())
    {
        background->gameObject()->SetActive(!strDec.empty());
    }
}

void SlotProgressBar::SetTipValue(const std::string& strTip)
{
    if (::Engine::Text* text = TipValue.Get())
    {
        text->SetText(strTip);
    }
}

void SlotProgressBar::ForceSetCoins(int preCoins)
{
    // Target and current value are made equal, so Update has nothing to climb. The bar is
    // therefore drawn here.
    previousProgress = preCoins;
    currentProgress = preCoins;
    SetBarValue(static_cast<float>(preCoins) / MaxProgress);
}

void SlotProgressBar::OnEnable()
{
    Reset();
}

void SlotProgressBar::OnDisable()
{
    Reset();
}

void SlotProgressBar::Reset()
{
    // Clearing the two flags lets the finish be detected, and the callback run, once more.
    previousProgress = 0;
    isLaunchFinished = false;
    isLoadingFinished = false;
    if (::Engine::Image* background = TipBg.Get())
    {
        background->gameObject()->SetActive(false);
    }
}

void SlotProgressBar::Update()
{
    // previousProgress is the target and currentProgress the value on show. The bar only climbs:
    // from 0 to a target of 12 it shows 5, 10, then 15, and a lower target leaves it where it is.
    if (previousProgress > currentProgress)
    {
        // Saturates rather than wrapping for a target near the int range's end.
        currentProgress = currentProgress > std::numeric_limits<int>::max() - kStep
                              ? std::numeric_limits<int>::max()
                              : currentProgress + kStep;
        SetBarValue(static_cast<float>(currentProgress) / MaxProgress);
    }
    if (IsLaunchLoading && currentProgress >= LaunchFinishedProgress)
    {
        // Stays set until Reset; SetProgress reads it to decide whether to ignore new targets.
        isLaunchFinished = true;
    }
    if (currentProgress >= LaunchFinishedProgress && !isLoadingFinished)
    {
        // Set before the call, so the callback runs once per Reset even if it leads back into
        // Update.
        isLoadingFinished = true;
        if (OnLoadingFinishedCallback)
        {
            OnLoadingFinishedCallback();
        }
    }
}

}  // namespace KTOV_Lumen::Slot
