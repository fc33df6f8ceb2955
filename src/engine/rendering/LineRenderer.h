// LineRenderer: the renderer of a polyline through a list of world points.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/rendering/Renderer.h"

namespace Engine
{

// Stands for the engine's line renderer: the points it would draw. Setting the position count
// keeps the points already there and fills new ones with zero; SetPositions writes at most
// positionCount points from the start.
class LineRenderer : public Renderer
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Renderer>();
        d.Field("m_SortingLayerID", &LineRenderer::m_SortingLayerID)
            .Property("positionCount", &LineRenderer::positionCount, &LineRenderer::SetPositionCount)
            .Method("GetPosition", &LineRenderer::GetPosition);
    }

    LineRenderer() = default;

    // The renderer's sorting layer id (kept here: only the line drawer sets it).
    int sortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int value) { m_SortingLayerID = value; }
    int positionCount() const { return static_cast<int>(m_Positions.size()); }
    // A negative count counts as 0.
    void SetPositionCount(int count);
    void SetPositions(const std::vector<Vector3>& positions);
    // Zero for an index outside the points.
    Vector3 GetPosition(int index) const;

private:
    std::vector<Vector3> m_Positions;
    int m_SortingLayerID = 0;
};

}  // namespace Engine
