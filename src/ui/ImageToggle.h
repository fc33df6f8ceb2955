// ImageToggle: a button that flips between an "on" and an "off" image and reports the new state.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/Toggle.h"

namespace KTOV_Lumen::Slot
{

// Placed beside a Button, whose click flips IsOn. The visible image also becomes the button's
// target graphic, so the button's colour transition acts on it. Main thread only.
class ImageToggle : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("OnImage", &ImageToggle::OnImage)
            .Field("OffImage", &ImageToggle::OffImage)
            .Field("isOn", &ImageToggle::isOn)
            .Property("IsOn", &ImageToggle::IsOn, &ImageToggle::SetIsOn)
            .Method("InitValue", &ImageToggle::InitValue);
    }

    ::Engine::Ref<::Engine::Image> OnImage;
    ::Engine::Ref<::Engine::Image> OffImage;
    bool isOn = true;
    ::Engine::Toggle::ToggleEvent onValueChanged;
    ::Engine::Ref<::Engine::Button> btn;

    bool IsOn() const { return isOn; }
    // A new value is stored, told to onValueChanged and shown; the same value does nothing.
    void SetIsOn(bool value);
    // Stores and shows the value without telling anyone.
    void InitValue(bool value);

protected:
    void Awake() override;

private:
    void UpdateView();
};

}  // namespace KTOV_Lumen::Slot
