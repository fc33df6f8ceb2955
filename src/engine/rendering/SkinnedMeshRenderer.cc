// SkinnedMeshRenderer: bones read through their handles.
#include "engine/rendering/SkinnedMeshRenderer.h"

namespace Engine
{

std::vector<Transform*> SkinnedMeshRenderer::bones() const
{
    std::vector<Transform*> bones;
    bones.reserve(m_Bones.size());
    for (const Ref<Transform>& bone : m_Bones)
    {
        bones.push_back(bone.Get());
    }
    return bones;
}

}  // namespace Engine
