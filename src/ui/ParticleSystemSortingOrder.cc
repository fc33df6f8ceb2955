// ParticleSystemSortingOrder: the renderer's order from the canvas's.
#include "kestrel/ui/ParticleSystemSortingOrder.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Canvas.h"

namespace KTOV_Lumen::Slot
{

// Remembers the renderer's own sorting order, then on each enabling sets it to that plus the
// parent canvas's order.
void ParticleSystemSortingOrder::Awake()
{
    m_Renderer = GetComponent<Engine::ParticleSystemRenderer>();
    m_DefaultSortingOrder = m_Renderer ? m_Renderer->sortingOrder() : 0;
}

void ParticleSystemSortingOrder::OnEnable()
{
    if (!m_Renderer)
    {
        return;
    }
    if (const Engine::Canvas* canvas = GetComponentInParent<Engine::Canvas>())
    {
        // Adding to the remembered order keeps repeated enabling from piling up: 2 under a canvas
        // at 10 gives 12 each time.
        m_Renderer->SetSortingOrder(m_DefaultSortingOrder + canvas->sortingOrder());
    }
}

}  // namespace KTOV_Lumen::Slot
