// EventSystem: the UI event system: which UI objects lie under a screen point, and whether the
// application has focus.
#pragma once

#include <vector>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/PointerEventData.h"

namespace Engine
{

// Stands for the engine's UI event system (screen-space overlay canvases only: a rect's world
// corners are screen pixels). There is no input module headless: what sends pointer events is
// the host or a test, calling the handlers. current() is the last one enabled. Main thread only.
class EventSystem : public ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
        d.Property("isFocused", &EventSystem::isFocused);
    }

    static EventSystem* current();

    // False while the application is in the background (focus lost).
    bool isFocused() const { return m_HasFocus; }

    // Every active, enabled graphic that is a ray-cast target, lies on a canvas, contains the
    // point and is not refused by a ray-cast filter on its object or an ancestor; front first
    // (higher canvas sorting order, then later in draw order). The list is cleared first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& raycastResults) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool hasFocus) override { m_HasFocus = hasFocus; }

private:
    bool m_HasFocus = true;
};

}  // namespace Engine
