// MeshFormat: writes the channels present; reads with every length checked before it is used.
#include "kestrel/engine/rendering/MeshFormat.h"

#include <cmath>
#include <cstring>

#include "kestrel/engine/assets/LittleEndian.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/rendering/Mesh.h"

namespace Engine::MeshFormat
{

namespace
{

// Turns a mesh into bytes and back, with both directions bound to one fixed field order, since the
// data stores no offsets. Write emits the header, the float channels and then each sub-mesh's
// indices. Read takes the same path through one Reader, whose cursor moves forward through the
// header, the channels and the triangles. The first broken rule throws, and the unfinished mesh is
// freed by its unique_ptr, so a caller gets a complete mesh or none.
constexpr uint32_t kNormals = 1;
constexpr uint32_t kUv = 2;
constexpr uint32_t kColors = 4;
constexpr size_t kHeaderSize = 20;

// Pairs the cursor with the asset name so that every failure names the asset. It keeps only a
// reference to the name, which must outlive it.
class Reader
{
public:
    Reader(const std::string& name, std::span<const uint8_t> bytes) : m_Name(name), m_Cursor(bytes) {}

    [[noreturn]] void Fail(const std::string& reason) const
    {
        throw EngineException("Mesh asset '" + m_Name + "' is damaged: " + reason + ".");
    }

    ByteCursor& cursor() { return m_Cursor; }

    // `count` items of `floatsEach` finite floats, refused before allocating when the bytes left
    // cannot hold them.
    template <class T, size_t floatsEach>
    std::vector<T> Floats(size_t count, const char* channel)
    {
        static_assert(sizeof(T) == floatsEach * sizeof(float));
        // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 30
        // bytes left and 3 floats each, 30 / 12 gives 2, so a count of 3 is refused.
        if (count > m_Cursor.Remaining() / (floatsEach * 4))
        {
            Fail(std::string("its ") + channel + " are cut short");
        }
        std::vector<T> items(count);
        for (T& item : items)
        {
            float values[floatsEach];
            for (float& value : values)
            {
                value = m_Cursor.F32();
                if (!std::isfinite(value))
                {
                    Fail(std::string("its ") + channel + " hold a value that is not a finite number");
                }
            }
            // The copy relies on T being nothing but its floats in file order; the assertion above
            // proves only the size.
            std::memcpy(&item, values, sizeof(values));
        }
        return items;
    }

private:
    const std::string& m_Name;
    ByteCursor m_Cursor;
};

// Writes the floats of each item in memory order, the reverse of Reader::Floats. An empty vector
// writes nothing, which is how an absent channel takes no room.
template <class T>
void PutFloats(std::vector<uint8_t>& out, const std::vector<T>& items)
{
    for (const T& item : items)
    {
        float values[sizeof(T) / sizeof(float)];
        std::memcpy(values, &item, sizeof(values));
        for (float value : values)
        {
            PutF32(out, value);
        }
    }
}

}  // namespace

std::vector<uint8_t> Write(const Mesh& mesh)
{
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(mesh.vertexCount()));
    // A bit is set only for a channel that has data: normals and colours without uv give 1 | 4 =
    // 5. Read expects one entry per vertex for each set bit, so a present channel must be as long
    // as the positions.
    const uint32_t channels = (mesh.normals().empty() ? 0 : kNormals) | (mesh.uv().empty() ? 0 : kUv) |
                              (mesh.colors().empty() ? 0 : kColors);
    PutU32(out, channels);
    PutU32(out, static_cast<uint32_t>(mesh.subMeshCount()));
    PutFloats(out, mesh.vertices());
    PutFloats(out, mesh.normals());
    PutFloats(out, mesh.uv());
    PutFloats(out, mesh.colors());
    for (int submesh = 0; submesh < mesh.subMeshCount(); ++submesh)
    {
        const std::vector<int> indices = mesh.GetTriangles(submesh);
        PutU32(out, static_cast<uint32_t>(indices.size()));
        for (int index : indices)
        {
            PutU32(out, static_cast<uint32_t>(index));
        }
    }
    return out;
}

std::unique_ptr<Mesh> Read(const std::string& name, std::span<const uint8_t> bytes)
{
    Reader reader(name, bytes);
    // This must stay a reference: Floats advances the same cursor, and a copy would fall out of
    // step with it.
    ByteCursor& cursor = reader.cursor();
    // Comes first because the magic comparison and the header reads below rely on these 20 bytes
    // being there.
    if (bytes.size() < kHeaderSize)
    {
        reader.Fail("it is shorter than the mesh header");
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
    {
        reader.Fail("it does not start with the mesh magic");
    }
    // Steps past the magic, which was compared on the raw bytes without moving the cursor.
    cursor.Text(sizeof(kMagic));
    const uint32_t version = cursor.U32();
    if (version != kVersion)
    {
        reader.Fail("its format version " + std::to_string(version) + " is not supported");
    }
    const uint32_t vertexCount = cursor.U32();
    const uint32_t channels = cursor.U32();
    const uint32_t subMeshCount = cursor.U32();
    // The three known bits make 7, so a value of 8 or more is refused instead of having its extra
    // data misread as triangles.
    if ((channels & ~(kNormals | kUv | kColors)) != 0)
    {
        reader.Fail("its channel bits " + std::to_string(channels) + " name unknown channels");
    }
    // Keeps every vertex index within int, the type the triangle lists use.
    if (vertexCount > static_cast<uint32_t>(INT32_MAX))
    {
        reader.Fail("its vertex count " + std::to_string(vertexCount) + " is too large");
    }
    if (subMeshCount == 0 || subMeshCount > kMaxSubMeshes)
    {
        reader.Fail("its sub-mesh count " + std::to_string(subMeshCount) + " is outside 1.." +
                    std::to_string(kMaxSubMeshes));
    }

    auto mesh = std::make_unique<Mesh>(name);
    mesh->SetVertices(reader.Floats<Vector3, 3>(vertexCount, "positions"));
    if (channels & kNormals)
    {
        mesh->SetNormals(reader.Floats<Vector3, 3>(vertexCount, "normals"));
    }
    if (channels & kUv)
    {
        mesh->SetUv(reader.Floats<Vector2, 2>(vertexCount, "uv"));
    }
    if (channels & kColors)
    {
        mesh->SetColors(reader.Floats<Color, 4>(vertexCount, "colours"));
    }
    // Each sub-mesh needs at least its 4-byte index count, so 8 bytes left can hold no more than
    // 2. This runs before the mesh is asked to make the slots.
    if (subMeshCount > cursor.Remaining() / 4)
    {
        reader.Fail("its sub-mesh count " + std::to_string(subMeshCount) + " exceeds what the data can hold");
    }
    mesh->SetSubMeshCount(static_cast<int>(subMeshCount));
    for (uint32_t submesh = 0; submesh < subMeshCount; ++submesh)
    {
        // The check before the loop covers the counts alone; indices of earlier sub-meshes may
        // have used up the bytes. With 16 bytes and 2 sub-meshes, a first count of 3 takes 4 + 12
        // and leaves none for the second.
        if (cursor.Remaining() < 4)
        {
            reader.Fail("its triangles are cut short");
        }
        const uint32_t count = cursor.U32();
        // Three indices make a triangle. A count of 0 passes and gives an empty sub-mesh.
        if (count % 3 != 0)
        {
            reader.Fail("sub-mesh " + std::to_string(submesh) + " has an index count of " +
                        std::to_string(count) + ", not a multiple of 3");
        }
        if (count > cursor.Remaining() / 4)
        {
            reader.Fail("sub-mesh " + std::to_string(submesh) + " has more indices than the data holds");
        }
        std::vector<int> indices(count);
        for (int& index : indices)
        {
            const uint32_t value = cursor.U32();
            // With no vertices every index fails here, so such a mesh can have only empty
            // sub-meshes.
            if (value >= vertexCount)
            {
                reader.Fail("sub-mesh " + std::to_string(submesh) + " uses the index " +
                            std::to_string(value) + " of " + std::to_string(vertexCount) + " vertices");
            }
            index = static_cast<int>(value);
        }
        mesh->SetTriangles(indices, static_cast<int>(submesh), false);
    }
    if (cursor.Remaining() != 0)
    {
        reader.Fail("it has bytes after the last sub-mesh");
    }
    // Runs once, after all positions and triangles are in place.
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace Engine::MeshFormat
