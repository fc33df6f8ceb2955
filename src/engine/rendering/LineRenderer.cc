// LineRenderer: the kept points.
#include "kestrel/engine/rendering/LineRenderer.h"

#include <algorithm>

namespace Engine
{

// The position count is the list's own size, so it must be set before SetPositions can store
// anything.
void LineRenderer::SetPositionCount(int count)
{
    m_Positions.resize(static_cast<size_t>(std::max(count, 0)));
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions)
{
    // A shorter input leaves the later points as they were.
    std::copy_n(positions.begin(), std::min(positions.size(), m_Positions.size()), m_Positions.begin());
}

Vector3 LineRenderer::GetPosition(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Positions.size()
               ? m_Positions[static_cast<size_t>(index)]
               : Vector3{};
}

}  // namespace Engine
