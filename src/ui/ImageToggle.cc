// ImageToggle: the state, its event and the images shown.
#include "kestrel/ui/ImageToggle.h"

namespace KTOV_Lumen::Slot
{

// Keeps a two-way state and shows it through a pair of images and the button's target graphic. A
// click goes through SetIsOn, which reports the change, while InitValue skips the event; both
// finish in UpdateView.
void ImageToggle::Awake()
{
    btn = gameObject()->GetComponent<::Engine::Button>();
    if (btn)
    {
        // The button may outlive this component: the listener holds it weakly.
        ::Engine::Ref<ImageToggle> self(this);
        btn->onClick().AddListener(VEX::Kestrel::Core::Delegate<void()>::FromCallable(
            [self]
            {
                if (self)
                {
                    self->SetIsOn(!self->isOn);
                }
            }));
    }
}

void ImageToggle::SetIsOn(bool value)
{
    if (value == isOn)
    {
        return;
    }
    // Stored before the event, so a listener that reads IsOn sees the new value, and one that sets
    // the same value again returns at once.
    isOn = value;
    onValueChanged.Invoke(value);
    UpdateView();
}

void ImageToggle::InitValue(bool value)
{
    isOn = value;
    UpdateView();
}

void ImageToggle::UpdateView()
{
    if (OnImage)
    {
        OnImage->SetEnabled(isOn);
    }
    if (OffImage)
    {
        OffImage->SetEnabled(!isOn);
    }
    if (!btn)
    {
        return;
    }
    ::Engine::Graphic* target = btn->targetGraphic();
    // The target is swapped only if it is unset or the opposite image; another graphic chosen for
    // the button stays.
    if (isOn && (target == nullptr || target == OffImage.Get()))
    {
        btn->SetTargetGraphic(OnImage.Get());
    }
    else if (!isOn && (target == nullptr || target == OnImage.Get()))
    {
        btn->SetTargetGraphic(OffImage.Get());
    }
}

}  // namespace KTOV_Lumen::Slot
