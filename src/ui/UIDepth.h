// UIDepth: gives a UI object or a 3D/particle object a sorting order of its own.
#pragma once

#include "kestrel/engine/object/ScriptBehaviour.h"

// A UI object gets an overriding canvas with sorting order `order` (and, when the component
// starts, a UI ray caster so the nested canvas still receives pointer events); any other object
// sets `order` on its renderers. UIOrder re-bases child orders through a parent unless
// DontSetByParent is set. Registered as "UIDepth". Main thread only.
class UIDepth : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("order", &UIDepth::order)
            .Field("isUI", &UIDepth::isUI)
            .Field("recurOnRenderers", &UIDepth::recurOnRenderers)
            .Field("m_DontSetByParent", &UIDepth::m_DontSetByParent);
    }

    int order = 0;
    bool isUI = true;
    // Also the renderers of every descendant (inactive ones included), not only the object's own.
    bool recurOnRenderers = true;

    bool DontSetByParent() const { return m_DontSetByParent; }
    void SetDontSetByParent(bool value) { m_DontSetByParent = value; }

    // Re-applies `order` (a UI object's canvas is added when missing; no ray caster is added here).
    void UpdateOrder();
    // Sets `order` as the sorting order of the renderers.
    void RefreshRendererOrders();

    // Registers the component type (for hosts that reach it by name only).
protected:
    void Start() override;

private:
    void ApplyCanvasOrder();

    bool m_DontSetByParent = false;
};
