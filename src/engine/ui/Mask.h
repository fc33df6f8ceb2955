// Mask: a UI component that limits its children to the area of its graphic (through the stencil).
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/EventHandlers.h"

namespace Engine
{

class Graphic;

// Stands for the engine's UI mask; nothing is drawn headless. Each enabled mask with a graphic
// above a maskable graphic adds one to its stencil depth (see MaskUtilities). While active and
// enabled it refuses hits outside its rect. Main thread only.
class Mask : public ScriptBehaviour, public ICanvasRaycastFilter
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
        d.Field("m_ShowMaskGraphic", &Mask::m_ShowMaskGraphic);
    }

    Mask() = default;

    bool showMaskGraphic() const { return m_ShowMaskGraphic; }
    void SetShowMaskGraphic(bool value) { m_ShowMaskGraphic = value; }
    // The graphic on the same object, null when there is none.
    Graphic* graphic() const;
    // Active, enabled and with a graphic.
    bool MaskEnabled() const;

    bool IsRaycastLocationValid(Vector2 sp, Camera* eventCamera) override;

private:
    bool m_ShowMaskGraphic = true;
};

// Stands for the engine's mask helpers.
class MaskUtilities
{
public:
    MaskUtilities() = delete;

    // The outermost canvas above (or on) the object, stopping at the first that overrides sorting;
    // null without a canvas.
    static Transform* FindRootSortOverrideCanvas(Transform* start);
    // The number of ancestors (not the object itself) up to and including stopAfter that carry an
    // enabled mask.
    static int GetStencilDepth(Transform* transform, Transform* stopAfter);
};

}  // namespace Engine
