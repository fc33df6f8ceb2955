// Graphic: the base of drawn UI elements: a colour, a ray-cast flag and a rect.
#pragma once

#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/ui/UIVertex.h"

namespace Engine
{

class Canvas;
class RectTransform;
class VertexHelper;

// Stands for the engine's UI graphic; headless nothing is drawn. Its layout is the object's
// RectTransform, added when missing the first time it is asked for. The material it renders with
// is its material passed through GetModifiedMaterial, which masking graphics override (no
// material set: null).
//
// Its mesh is rebuilt when the canvases are about to render (and by Rebuild) after it was marked
// dirty (enabling marks it too): OnPopulateMesh fills a vertex helper, then every mesh effect on
// the object, in component order, rewrites it. A mesh past the helper's vertex limit is refused
// with an error and the graphic shows none. Main thread only.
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
    virtual void SetColor(Color color)
    {
        m_Color = color;
        SetVerticesDirty();
    }
    bool raycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool value) { m_RaycastTarget = value; }

    Material* material() const { return m_Material.Get(); }
    void SetMaterial(Material* material) { m_Material = material; }
    virtual Material* GetModifiedMaterial(Material* baseMaterial) { return baseMaterial; }
    Material* materialForRendering() { return GetModifiedMaterial(material()); }

    // The material every graphic without its own renders with (shader "UI/Default").
    static Material* defaultMaterial();

    void SetVerticesDirty();
    // Rebuilds the mesh now when it is marked dirty and the graphic is active and enabled.
    void Rebuild();
    // Rebuilds every graphic marked dirty since the last call; the canvases' render call runs it.
    static void RebuildDirtyGraphics();
    // The mesh of the last rebuild.
    const std::vector<UIVertex>& meshVertices() const { return m_MeshVertices; }
    const std::vector<int>& meshIndices() const { return m_MeshIndices; }

    RectTransform* rectTransform();
    // The nearest canvas on this object or above it (inactive ones skipped), null when none.
    Canvas* canvas() const;

protected:
    Graphic() = default;

    void OnEnable() override { SetVerticesDirty(); }
    // The rect as one quad in the graphic's colour, texture coordinates 0 to 1.
    virtual void OnPopulateMesh(VertexHelper& vh);

private:
    void UpdateGeometry();

    std::vector<UIVertex> m_MeshVertices;
    std::vector<int> m_MeshIndices;
    bool m_VerticesDirty = false;
    Color m_Color;
    Ref<Material> m_Material;
    bool m_RaycastTarget = true;
};

}  // namespace Engine
