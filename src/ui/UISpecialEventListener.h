// UISpecialEventListener: a UIEventListener that hands each event on to the uppermost object
// underneath only.
#pragma once

#include "kestrel/ui/UIEventListener.h"

// Registered as "UISpecialEventListener". Main thread only.
class UISpecialEventListener : public UIEventListener
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<UIEventListener>();
    }

    void PassEvent(::Engine::PointerEventData& eventData, EventFunction handler) override
    {
        PassOn(eventData, handler, true);
    }
};
