// ImageOutline: an outline of eight shadow copies of a graphic's mesh around it.
#pragma once

#include "kestrel/engine/ui/Shadow.h"

// Copies at the full effect distance on the diagonals and at the distance times
// bevelAngleCoefficient on the sides, in the order (dx, dy), (dx k, 0), (dx, -dy), (0, dy k),
// (-dx, dy), (-dx k, 0), (-dx, -dy), (0, -dy k), the unshifted mesh last (on top). Nothing with
// a zero distance; a mesh whose outline would pass the vertex limit is left as it is, with a
// warning. Main thread only.
class ImageOutline : public ::Engine::Shadow
{
public:
    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Shadow>();
        d.Field("bevelAngleCoefficient", &ImageOutline::bevelAngleCoefficient);
    }

    float bevelAngleCoefficient = 0.7071f;

    void ModifyMesh(::Engine::VertexHelper& vh) override;
};
