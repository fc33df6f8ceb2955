// ClickBorderCheck: reports a tap released outside its rect, to close a pop-up by tapping outside.
#pragma once

#include <functional>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/EventHandlers.h"

namespace KTOV_Lumen::Slot
{

// The pointer's enter and exit keep inBorder; in each frame in which mouse button 0 (or the
// first touch) is released while the pointer is not over the rect, BeyondBorderAction runs.
// Registered as "KTOV_Lumen.Slot.ClickBorderCheck". Main thread only.
class ClickBorderCheck : public ::Engine::ScriptBehaviour,
                         public ::Engine::IPointerEnterHandler,
                         public ::Engine::IPointerExitHandler
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Property(
            "BeyondBorderAction", +[](const ClickBorderCheck& c) { return c.BeyondBorderAction; },
            +[](ClickBorderCheck& c, std::function<void()> f) { c.BeyondBorderAction = std::move(f); });
    }

    std::function<void()> BeyondBorderAction;
    bool inBorder = false;

    void OnPointerEnter(::Engine::PointerEventData& eventData) override;
    void OnPointerExit(::Engine::PointerEventData& eventData) override;

protected:
    void Update() override;
};

}  // namespace KTOV_Lumen::Slot
