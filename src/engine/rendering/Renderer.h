// Renderer: the part of a 3D or particle object that is drawn: sorting, the enabled flag and its
// materials.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Material.h"

namespace Engine
{

// Stands for the engine's renderer base; nothing is drawn. The shared materials are the assets
// as assigned; `material` and `materials` first replace them by copies of this renderer's own
// (made once per slot, as the engine instances them), so changing those changes this object
// only. The copies live as long as the renderer.
class Renderer : public Component
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("m_Enabled", &Renderer::m_Enabled)
            .Field("m_SortingOrder", &Renderer::m_SortingOrder)
            .Field("m_SortingLayerName", &Renderer::m_SortingLayerName)
            .Field("m_Materials", &Renderer::m_Materials)
            .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial)
            .Property("material", &Renderer::material, &Renderer::SetMaterial);
    }

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool value) { m_Enabled = value; }
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int value) { m_SortingOrder = value; }
    const std::string& sortingLayerName() const { return m_SortingLayerName; }
    void SetSortingLayerName(std::string value) { m_SortingLayerName = std::move(value); }

    // The first slot; null when there is none. Setting it makes the first slot when needed.
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* material);
    // Destroyed materials read as null.
    std::vector<Material*> sharedMaterials() const;
    void SetSharedMaterials(const std::vector<Material*>& materials);

    // This renderer's copy of the first slot's material (null for none).
    Material* material();
    // Assigns without copying, as the engine does.
    void SetMaterial(Material* material) { SetSharedMaterial(material); }
    std::vector<Material*> materials();
    void SetMaterials(const std::vector<Material*>& materials) { SetSharedMaterials(materials); }

protected:
    Renderer() = default;

private:
    Material* InstanceAt(size_t slot);

    bool m_Enabled = true;
    int m_SortingOrder = 0;
    std::string m_SortingLayerName = "Default";
    std::vector<Ref<Material>> m_Materials;
    std::vector<std::unique_ptr<Material>> m_Instances;
};

}  // namespace Engine
