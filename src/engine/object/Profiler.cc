// Profiler: the live-object list is kept by Object itself; sizes are summed from the buffers.
#include "kestrel/engine/object/Profiler.h"

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/Texture2D.h"

namespace Engine
{

std::vector<Object*> Profiler::LiveObjects()
{
    return Object::LiveObjects();
}

// Counts a base size and the name for any object, then adds buffers by dynamic type. An object
// that is neither a Texture2D nor a Mesh gets the base figure alone.
int64_t Profiler::GetRuntimeMemorySizeLong(const Object& object)
{
    int64_t bytes = static_cast<int64_t>(sizeof(Object) + object.name().capacity());
    if (const auto* texture = dynamic_cast<const Texture2D*>(&object))
    {
        bytes += static_cast<int64_t>(sizeof(Texture2D) + texture->GetRawTextureData().capacity());
    }
    else if (const auto* mesh = dynamic_cast<const Mesh*>(&object))
    {
        // Capacity is used instead of size, so reserved but unused room counts: 6 triangle indices
        // in a buffer with room for 8 add 32 bytes when int takes 4.
        bytes += static_cast<int64_t>(
            sizeof(Mesh) + mesh->vertices().capacity() * sizeof(Vector3) +
            mesh->normals().capacity() * sizeof(Vector3) + mesh->uv().capacity() * sizeof(Vector2) +
            mesh->colors().capacity() * sizeof(Color) + mesh->triangles().capacity() * sizeof(int));
    }
    return bytes;
}

}  // namespace Engine
