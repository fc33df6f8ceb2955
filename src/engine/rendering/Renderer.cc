// Renderer: material slots, and the instance copies made on first access to `material(s)`.
#include "kestrel/engine/rendering/Renderer.h"

#include <algorithm>

namespace Engine
{

// Reads and assigns material slots, and swaps a slot's shared material for a private copy when
// `material` or `materials` is called. Slots hold handles while m_Instances owns the copies, so
// assigning another material to a slot does not free the copy it held.
Material* Renderer::sharedMaterial() const
{
    return m_Materials.empty() ? nullptr : m_Materials.front().Get();
}

void Renderer::SetSharedMaterial(Material* material)
{
    if (m_Materials.empty())
    {
        m_Materials.emplace_back();
    }
    m_Materials.front() = material;
}

std::vector<Material*> Renderer::sharedMaterials() const
{
    return Resolve(m_Materials);
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials)
{
    m_Materials.assign(materials.begin(), materials.end());
}

// The slot must exist, as it is not checked here.
Material* Renderer::InstanceAt(size_t slot)
{
    Material* shared = m_Materials[slot].Get();
    if (shared == nullptr)
    {
        return nullptr;
    }
    // Searches all copies, not just this slot's, so a copy assigned to another slot is not copied
    // again. Two slots with the same asset still get separate copies.
    const bool own =
        std::any_of(m_Instances.begin(), m_Instances.end(),
                    [shared](const std::unique_ptr<Material>& instance) { return instance.get() == shared; });
    if (own)
    {
        return shared;
    }
    auto instance = std::make_unique<Material>(*shared);
    instance->SetName(shared->name() + " (Instance)");
    m_Materials[slot] = instance.get();
    m_Instances.push_back(std::move(instance));
    return m_Instances.back().get();
}

Material* Renderer::material()
{
    return m_Materials.empty() ? nullptr : InstanceAt(0);
}

std::vector<Material*> Renderer::materials()
{
    std::vector<Material*> materials;
    materials.reserve(m_Materials.size());
    for (size_t slot = 0; slot < m_Materials.size(); ++slot)
    {
        materials.push_back(InstanceAt(slot));
    }
    return materials;
}

}  // namespace Engine
