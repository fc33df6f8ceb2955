// HoleImage: the inverted stencil material.
#include "kestrel/ui/HoleImage.h"

#include <algorithm>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/StencilMaterial.h"
#include "kestrel/engine/ui/Mask.h"

namespace KTOV_Lumen::Slot
{

::Engine::Material* HoleImage::GetModifiedMaterial(::Engine::Material* baseMaterial)
{
    // Finding the depth walks the hierarchy, so the result is kept until RecalculateMasking raises
    // the flag again.
    if (m_ShouldRecalculateStencil)
    {
        ::Engine::Transform* root = ::Engine::MaskUtilities::FindRootSortOverrideCanvas(transform());
        m_StencilValue = ::Engine::MaskUtilities::GetStencilDepth(transform(), root);
        m_ShouldRecalculateStencil = false;
    }
    bool ownMaskEnabled = false;
    for (::Engine::Mask* mask : GetComponents<::Engine::Mask>())
    {
        ownMaskEnabled = ownMaskEnabled || mask->isActiveAndEnabled();
    }
    // At depth 0 there is no stencil to test against, so the base material is used unchanged.
    if (m_StencilValue < 1 || ownMaskEnabled)
    {
        return baseMaterial;
    }
    // One bit is set per mask level: depth 1 gives 1, depth 2 gives 3, and depth 8 or more gives
    // 255.
    const int readMask = (1 << std::min(m_StencilValue, 8)) - 1;
    ::Engine::Material* holeMaterial = ::Engine::StencilMaterial::Add(
        baseMaterial, 0, ::Engine::StencilOp::Keep, ::Engine::CompareFunction::NotEqual,
        ::Engine::ColorWriteMask::All, readMask, 0);
    ::Engine::StencilMaterial::Remove(m_MaskMaterial);
    // The replacement is obtained before the previous material is given back, and is remembered so
    // that it can be released later.
    m_MaskMaterial = holeMaterial;
    return m_MaskMaterial;
}

void HoleImage::ReleaseMaskMaterial()
{
    ::Engine::StencilMaterial::Remove(m_MaskMaterial);
    // Cleared so that OnDestroy following OnDisable does not give back the same material twice.
    m_MaskMaterial = nullptr;
}

void HoleImage::OnDisable()
{
    ReleaseMaskMaterial();
}

void HoleImage::OnDestroy()
{
    ReleaseMaskMaterial();
}

}  // namespace KTOV_Lumen::Slot
