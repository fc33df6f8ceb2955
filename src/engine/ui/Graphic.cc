// Graphic: the rect is added on first use, as the engine gives every graphic one; dirty graphics
// wait in one queue until the canvases render.
#include "kestrel/engine/ui/Graphic.h"

#include <memory>
#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/ui/BaseMeshEffect.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/VertexHelper.h"

namespace Engine
{

namespace
{

std::vector<Ref<Graphic>>& DirtyQueue()
{
    static std::vector<Ref<Graphic>> s_Queue;
    return s_Queue;
}

Ref<Material>& DefaultMaterialRef()
{
    static Ref<Material> s_Material;
    return s_Material;
}

// One builder for every rebuild: its storage is kept between meshes.
VertexHelper& SharedVertexHelper()
{
    static VertexHelper s_Helper;
    return s_Helper;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join(
    []
    {
        DirtyQueue().clear();
        DefaultMaterialRef() = nullptr;
    });

}  // namespace

Material* Graphic::defaultMaterial()
{
    Ref<Material>& material = DefaultMaterialRef();
    if (!material)
    {
        material = Object::Adopt(std::make_unique<Material>("UI/Default"));
    }
    return material.Get();
}

void Graphic::SetVerticesDirty()
{
    if (!m_VerticesDirty)
    {
        m_VerticesDirty = true;
        DirtyQueue().emplace_back(this);
    }
}

void Graphic::Rebuild()
{
    if (m_VerticesDirty && isActiveAndEnabled())
    {
        m_VerticesDirty = false;
        UpdateGeometry();
    }
}

void Graphic::RebuildDirtyGraphics()
{
    std::vector<Ref<Graphic>> queue;
    queue.swap(DirtyQueue());
    for (const Ref<Graphic>& graphic : queue)
    {
        // Unmarked before its rebuild, so a mark made during the rebuild stays for the next call.
        // An inactive graphic is unmarked too: enabling it again queues it anew.
        if (graphic && graphic->m_VerticesDirty)
        {
            graphic->m_VerticesDirty = false;
            if (graphic->isActiveAndEnabled())
            {
                graphic->UpdateGeometry();
            }
        }
    }
}

void Graphic::UpdateGeometry()
{
    VertexHelper& vh = SharedVertexHelper();
    vh.Clear();
    // A rebuild never adds the rect transform: that would replace the object's transform in the
    // middle of a frame, under everyone holding it. Without one there is nothing to fill.
    if (const RectTransform* rect = GetComponent<RectTransform>())
    {
        const Rect r = rect->rect();
        if (r.width >= 0 && r.height >= 0)
        {
            OnPopulateMesh(vh);
        }
    }
    for (BaseMeshEffect* effect : GetComponents<BaseMeshEffect>())
    {
        effect->ModifyMesh(vh);
    }
    if (vh.currentVertCount() > VertexHelper::kMaxVertexCount)
    {
        Debug::LogError("Mesh can not have more than " + std::to_string(VertexHelper::kMaxVertexCount) +
                        " vertices");
        vh.Clear();
    }
    m_MeshVertices.assign(vh.vertices().begin(), vh.vertices().end());
    m_MeshIndices.assign(vh.indices().begin(), vh.indices().end());
    vh.Clear();
}

void Graphic::OnPopulateMesh(VertexHelper& vh)
{
    vh.Clear();
    const Rect r = rectTransform()->rect();
    const Color32 color = Color32::FromColor(m_Color);
    vh.AddVert({r.xMin(), r.yMin(), 0}, color, {0, 0, 0, 0});
    vh.AddVert({r.xMin(), r.yMax(), 0}, color, {0, 1, 0, 0});
    vh.AddVert({r.xMax(), r.yMax(), 0}, color, {1, 1, 0, 0});
    vh.AddVert({r.xMax(), r.yMin(), 0}, color, {1, 0, 0, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

RectTransform* Graphic::rectTransform()
{
    if (RectTransform* rect = GetComponent<RectTransform>())
    {
        return rect;
    }
    return gameObject()->AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const
{
    return gameObject()->GetComponentInParent<Canvas>();
}

}  // namespace Engine
