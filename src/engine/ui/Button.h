// Button: a UI control that tells its listeners when it is clicked.
#pragma once

#include "kestrel/engine/ui/EventHandlers.h"
#include "kestrel/engine/ui/Selectable.h"
#include "kestrel/engine/ui/UIEvent.h"

namespace Engine
{

// Stands for the engine's UI button. Headless there is no pointer input: the host or a test
// clicks it with Press (or a pointer click handed to it), which invokes onClick only while the
// button is interactable.
class Button : public Selectable, public IPointerClickHandler
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Selectable>();
    }

    using ButtonClickedEvent = UIEvent<>;

    Button() = default;

    ButtonClickedEvent& onClick() { return m_OnClick; }
    // A click: invokes onClick when the button is active, enabled and interactable; returns
    // whether it did.
    bool Press();
    void OnPointerClick(PointerEventData&) override { Press(); }

private:
    ButtonClickedEvent m_OnClick;
};

}  // namespace Engine
