// ImageOutline: each step shadows the newest layer and appends an unchanged copy of it, so the
// list ends as eight shadow layers and the original.
#include "kestrel/ui/ImageOutline.h"

#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/ui/ListPool.h"
#include "kestrel/engine/ui/VertexHelper.h"

// Builds the outline in a pooled vertex list: it takes the helper's triangle stream, grows it to
// nine layers and puts the result back in the helper. An inactive component or a zero distance
// returns before a list is borrowed. After that, both ways out release the list to the pool.
void ImageOutline::ModifyMesh(::Engine::VertexHelper& vh)
{
    const ::Engine::Vector2 d = effectDistance();
    if (!IsActive() || (d.x == 0 && d.y == 0))
    {
        return;
    }
    auto verts = ::Engine::ListPool<::Engine::UIVertex>::Get();
    vh.GetUIVertexStream(*verts);
    const size_t n = verts->size();
    // Eight shadows and the original make nine layers, so a quad of 6 stream vertices becomes 54.
    // This is tested before anything is changed, so the helper still holds its mesh on return.
    if (n * 9 > static_cast<size_t>(::Engine::VertexHelper::kMaxVertexCount))
    {
        ::Engine::Debug::LogWarning("[ImageOutline ModifyMesh] an outline of " + std::to_string(n) +
                                        " vertices would pass the mesh limit of " +
                                        std::to_string(::Engine::VertexHelper::kMaxVertexCount) +
                                        "; left as it is",
                                    this);
        ::Engine::ListPool<::Engine::UIVertex>::Release(std::move(verts));
        return;
    }
    if (verts->capacity() < n * 9)
    {
        verts->reserve(n * 9);
    }
    const float k = bevelAngleCoefficient;
    const ::Engine::Vector2 offsets[] = {{d.x, d.y},  {d.x * k, 0},  {d.x, -d.y},  {0, d.y * k},
                                         {-d.x, d.y}, {-d.x * k, 0}, {-d.x, -d.y}, {0, -d.y * k}};
    const int count = static_cast<int>(n);
    int start = 0;
    for (const ::Engine::Vector2& offset : offsets)
    {
        // With 6 vertices the ranges are 0 to 6, 6 to 12 and so on, each being the copy appended
        // by the step before.
        ApplyShadow(*verts, effectColor(), start, start + count, offset.x, offset.y);
        start += count;
    }
    // The list already ends with the original mesh, so the helper must be emptied or that mesh
    // would be in it twice.
    vh.Clear();
    vh.AddUIVertexTriangleStream(*verts);
    ::Engine::ListPool<::Engine::UIVertex>::Release(std::move(verts));
}
