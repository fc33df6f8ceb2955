// MeshFilter: the instance copy made on first access to `mesh`.
#include "kestrel/engine/rendering/MeshFilter.h"

namespace Engine
{

Mesh* MeshFilter::mesh()
{
    Mesh* shared = m_Mesh.Get();
    if (shared != nullptr && shared == m_Instance.get())
    {
        return shared;
    }
    auto instance = shared ? std::make_unique<Mesh>(*shared) : std::make_unique<Mesh>();
    instance->SetName((shared ? shared->name() : std::string("Mesh")) + " Instance");
    m_Instance = std::move(instance);
    m_Mesh = m_Instance.get();
    return m_Instance.get();
}

}  // namespace Engine
