// HoleImage: the overlay image of a tutorial hole: drawn everywhere except inside the hole.
#pragma once

#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/ui/Image.h"

namespace KTOV_Lumen::Slot
{

// The overlay image under the hole: with a stencil depth of at least 1 and no enabled mask on
// its own object it renders with a stencil copy that draws only where the stencil is not set
// (reference 0, keep, not-equal, all colours, read mask (1 << depth) - 1 within the 8 stencil
// bits, write mask 0): dark
// everywhere but the hole. The depth counts the masks up to the nearest sorting-override canvas,
// recomputed after RecalculateMasking. Registered as "KTOV_Lumen.Slot.HoleImage". Main thread only.
class HoleImage : public ::Engine::Image
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Image>();
    }

    ::Engine::Material* GetModifiedMaterial(::Engine::Material* baseMaterial) override;
    // Flags the stencil depth for recomputation at the next material build.
    void RecalculateMasking() { m_ShouldRecalculateStencil = true; }
    int stencilValue() const { return m_StencilValue; }

protected:
    void OnEnable() override
    {
        Image::OnEnable();
        RecalculateMasking();
    }
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ReleaseMaskMaterial();

    bool m_ShouldRecalculateStencil = true;
    int m_StencilValue = 0;
    ::Engine::Material* m_MaskMaterial = nullptr;
};

}  // namespace KTOV_Lumen::Slot
