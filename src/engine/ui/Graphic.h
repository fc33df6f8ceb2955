// Graphic: the base of drawn UI elements: a colour, a ray-cast flag and a rect.
#pragma once

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Material.h"

namespace Engine
{

class Canvas;
class RectTransform;

// Stands for the engine's UI graphic; headless nothing is drawn. Its layout is the object's
// RectTransform, added when missing the first time it is asked for. The material it renders with
// is its material passed through GetModifiedMaterial, which masking graphics override (no
// material set: null). Main thread only.
class Graphic : public ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<ScriptBehaviour>();
        d.Field("m_Color", &Graphic::m_Color)
            .Field("m_RaycastTarget", &Graphic::m_RaycastTarget)
            .Property("color", &Graphic::color, &Graphic::SetColor);
    }

    Color color() const { return m_Color; }
    virtual void SetColor(Color color) { m_Color = color; }
    bool raycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool value) { m_RaycastTarget = value; }

    Material* material() const { return m_Material.Get(); }
    void SetMaterial(Material* material) { m_Material = material; }
    virtual Material* GetModifiedMaterial(Material* baseMaterial) { return baseMaterial; }
    Material* materialForRendering() { return GetModifiedMaterial(material()); }

    RectTransform* rectTransform();
    // The nearest canvas on this object or above it (inactive ones skipped), null when none.
    Canvas* canvas() const;

protected:
    Graphic() = default;

private:
    Color m_Color;
    Ref<Material> m_Material;
    bool m_RaycastTarget = true;
};

}  // namespace Engine
