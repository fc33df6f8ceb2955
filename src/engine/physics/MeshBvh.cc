// MeshBvh: runs of neighbours as leaves, sorted along a Morton curve and paired bottom-up;
// nearest-child-first traversal with a fixed stack.
#include "kestrel/engine/physics/MeshBvh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

#include "kestrel/engine/physics/RayTriangle.h"

namespace Engine
{

namespace
{

constexpr float kBig = std::numeric_limits<float>::max();
// The most triangles a leaf holds.
constexpr uint32_t kLeafSize = 4;
// A balanced tree over 2^32 leaves is 33 levels deep; each level pushes at most one node.
constexpr int kStackSize = 64;
// Counting-sort passes sort at most this many bits of the Morton code each.
constexpr int kMaxDigitBits = 16;
// Relative widening of a box's span along a ray: more than the rounding of the ray-triangle
// test's t (about 1e-6 near a corner), so a triangle that ties the best hit is still visited.
constexpr float kShrink = 1 - 1.0f / (1 << 16);
constexpr float kGrow = 1 + 1.0f / (1 << 16);

// x's low 10 bits spread to every third bit, for x below 1024.
constexpr std::array<uint32_t, 1024> kSpread = []
{
    std::array<uint32_t, 1024> table{};
    for (uint32_t x = 0; x < 1024; ++x)
    {
        for (int bit = 0; bit < 10; ++bit)
        {
            table[x] |= ((x >> bit) & 1u) << (3 * bit);
        }
    }
    return table;
}();

// Cells per axis, 2^bits: about one cell per triangle in all, at most 2^10 per axis.
int BitsPerAxis(size_t triangles)
{
    const int log2 = triangles > 1 ? std::bit_width(triangles - 1) : 0;
    return std::clamp(log2 / 3, 1, 10);
}

bool IsDegenerate(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return Vector3::Cross(b - a, c - a) == Vector3::zero();
}

// Stable counting sort of the item numbers by key, low digit first; `keys` is consumed.
std::unique_ptr<uint32_t[]> SortByKey(std::unique_ptr<uint32_t[]> keys, size_t count, int keyBits)
{
    const int passes = keyBits > kMaxDigitBits ? 2 : 1;
    const int digitBits = (keyBits + passes - 1) / passes;
    const uint32_t digitMask = (1u << digitBits) - 1;
    std::vector<uint32_t> offsets(size_t{1} << digitBits);
    auto order = std::make_unique_for_overwrite<uint32_t[]>(count);
    std::unique_ptr<uint32_t[]> firstOrder;
    for (int pass = 0; pass < passes; ++pass)
    {
        const int shift = pass * digitBits;
        std::fill(offsets.begin(), offsets.end(), 0u);
        for (size_t i = 0; i < count; ++i)
        {
            ++offsets[(keys[i] >> shift) & digitMask];
        }
        uint32_t sum = 0;
        for (uint32_t& offset : offsets)
        {
            const uint32_t n = offset;
            offset = sum;
            sum += n;
        }
        if (pass + 1 < passes)
        {
            // The codes move with the numbers, for the next pass.
            firstOrder = std::make_unique_for_overwrite<uint32_t[]>(count);
            auto firstKeys = std::make_unique_for_overwrite<uint32_t[]>(count);
            for (size_t i = 0; i < count; ++i)
            {
                const uint32_t slot = offsets[keys[i] & digitMask]++;
                firstOrder[slot] = static_cast<uint32_t>(i);
                firstKeys[slot] = keys[i];
            }
            keys = std::move(firstKeys);
            continue;
        }
        for (size_t i = 0; i < count; ++i)
        {
            order[offsets[(keys[i] >> shift) & digitMask]++] =
                firstOrder ? firstOrder[i] : static_cast<uint32_t>(i);
        }
    }
    return order;
}

}  // namespace

MeshBvh::MeshBvh(std::span<const Vector3> positions, std::span<const int> indices)
{
    const size_t triangleCount = indices.size() / 3;
    if (triangleCount == 0)
    {
        return;
    }

    // One pass in mesh order: runs of neighbours as leaves.
    // At most one leaf per triangle; pages never written are never touched.
    auto leaves = std::make_unique_for_overwrite<Node[]>(triangleCount);
    size_t leafCount = 0;
    uint32_t previous[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};
    // The leaf being filled, in locals.
    float leafLo[3] = {0, 0, 0};
    float leafHi[3] = {0, 0, 0};
    uint32_t leafFirst = 0;
    uint32_t leafSize = 0;
    const auto close = [&]
    {
        leaves[leafCount++] = {
            {leafLo[0], leafLo[1], leafLo[2]}, leafFirst, {leafHi[0], leafHi[1], leafHi[2]}, leafSize};
    };
    for (size_t i = 0; i < triangleCount; ++i)
    {
        const uint32_t ia = static_cast<uint32_t>(indices[3 * i]);
        const uint32_t ib = static_cast<uint32_t>(indices[3 * i + 1]);
        const uint32_t ic = static_cast<uint32_t>(indices[3 * i + 2]);
        const Vector3& a = positions[ia];
        const Vector3& b = positions[ib];
        const Vector3& c = positions[ic];
        const float lo0 = std::min({a.x, b.x, c.x}), lo1 = std::min({a.y, b.y, c.y}),
                    lo2 = std::min({a.z, b.z, c.z});
        const float hi0 = std::max({a.x, b.x, c.x}), hi1 = std::max({a.y, b.y, c.y}),
                    hi2 = std::max({a.z, b.z, c.z});
        // Bitwise, not short-circuit: which corner matches is not predictable.
        const unsigned shares =
            static_cast<unsigned>(ia == previous[0]) | static_cast<unsigned>(ia == previous[1]) |
            static_cast<unsigned>(ia == previous[2]) | static_cast<unsigned>(ib == previous[0]) |
            static_cast<unsigned>(ib == previous[1]) | static_cast<unsigned>(ib == previous[2]) |
            static_cast<unsigned>(ic == previous[0]) | static_cast<unsigned>(ic == previous[1]) |
            static_cast<unsigned>(ic == previous[2]);
        if (shares != 0 && leafSize < kLeafSize)
        {
            ++leafSize;
            leafLo[0] = std::min(leafLo[0], lo0), leafLo[1] = std::min(leafLo[1], lo1);
            leafLo[2] = std::min(leafLo[2], lo2);
            leafHi[0] = std::max(leafHi[0], hi0), leafHi[1] = std::max(leafHi[1], hi1);
            leafHi[2] = std::max(leafHi[2], hi2);
        }
        else
        {
            if (leafSize > 0)
            {
                close();
            }
            leafLo[0] = lo0, leafLo[1] = lo1, leafLo[2] = lo2;
            leafHi[0] = hi0, leafHi[1] = hi1, leafHi[2] = hi2;
            leafFirst = static_cast<uint32_t>(i);
            leafSize = 1;
        }
        previous[0] = ia, previous[1] = ib, previous[2] = ic;
    }
    close();

    // The leaves' centres quantized within the bounds of them all, as Morton codes.
    float lo[3] = {kBig, kBig, kBig};
    float hi[3] = {-kBig, -kBig, -kBig};
    for (size_t l = 0; l < leafCount; ++l)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            lo[axis] = std::min(lo[axis], leaves[l].lo[axis] + leaves[l].hi[axis]);
            hi[axis] = std::max(hi[axis], leaves[l].lo[axis] + leaves[l].hi[axis]);
        }
    }
    const int bits = BitsPerAxis(leafCount);
    const float top = static_cast<float>((1u << bits) - 1);
    float scale[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // Centres are kept doubled (lo + hi); an extent that overflows makes every cell the first.
        const float extent = hi[axis] - lo[axis];
        scale[axis] = extent > 0 && extent <= kBig ? static_cast<float>(1u << bits) / extent : 0;
    }
    const auto cell = [&](float doubledCentre, int axis)
    {
        float q = (doubledCentre - lo[axis]) * scale[axis];
        q = q > 0 ? q : 0;
        q = q < top ? q : top;
        return static_cast<uint32_t>(q);
    };
    auto keys = std::make_unique_for_overwrite<uint32_t[]>(leafCount);
    for (size_t l = 0; l < leafCount; ++l)
    {
        const Node& n = leaves[l];
        keys[l] = kSpread[cell(n.lo[0] + n.hi[0], 0)] | (kSpread[cell(n.lo[1] + n.hi[1], 1)] << 1) |
                  (kSpread[cell(n.lo[2] + n.hi[2], 2)] << 2);
    }
    const std::unique_ptr<uint32_t[]> order = SortByKey(std::move(keys), leafCount, 3 * bits);

    // The leaves in curve order, then each level half the one below.
    size_t nodeCount = leafCount;
    for (size_t level = leafCount; level > 1; level = (level + 1) / 2)
    {
        nodeCount += (level + 1) / 2;
    }
    m_Nodes = std::make_unique_for_overwrite<Node[]>(nodeCount);
    for (size_t l = 0; l < leafCount; ++l)
    {
        m_Nodes[l] = leaves[order[l]];
    }
    leaves.reset();

    // Pair each level's neighbours (adjacent along the curve); an odd one out moves up as it is.
    size_t levelStart = 0;
    size_t levelCount = leafCount;
    size_t next = leafCount;
    while (levelCount > 1)
    {
        const size_t nextStart = next;
        for (size_t i = 0; i + 1 < levelCount; i += 2)
        {
            const Node& left = m_Nodes[levelStart + i];
            const Node& right = m_Nodes[levelStart + i + 1];
            Node& parent = m_Nodes[next++];
            for (int axis = 0; axis < 3; ++axis)
            {
                parent.lo[axis] = std::min(left.lo[axis], right.lo[axis]);
                parent.hi[axis] = std::max(left.hi[axis], right.hi[axis]);
            }
            parent.first = static_cast<uint32_t>(levelStart + i);
            parent.count = 0;
        }
        if (levelCount % 2 != 0)
        {
            m_Nodes[next++] = m_Nodes[levelStart + levelCount - 1];
        }
        levelStart = nextStart;
        levelCount = (levelCount + 1) / 2;
    }
    m_NodeCount = next;
    m_Root = static_cast<uint32_t>(levelStart);
}

bool MeshBvh::Raycast(std::span<const Vector3> positions, std::span<const int> indices, const Vector3& origin,
                      const Vector3& direction, float tMax, Hit& hit) const
{
    if (m_NodeCount == 0 || !(tMax >= 0))
    {
        return false;
    }
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    float inv[3];
    bool flat[3];
    bool positive[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        flat[axis] = d[axis] == 0;
        positive[axis] = d[axis] > 0;
        inv[axis] = flat[axis] ? 0 : 1 / d[axis];
    }
    // Slab test, the near plane of each axis chosen by the ray's sign (so an empty box, lo above
    // hi, is never entered). Along an axis the ray does not move on, the origin is in the slab
    // or not (no 0 * inf). The span is widened so that rounding never loses a triangle on a
    // box's face.
    const auto enter = [&](const Node& node, float limit, float& tEnter)
    {
        float tNear = 0;
        float tFar = limit;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (flat[axis])
            {
                if (!(o[axis] >= node.lo[axis] && o[axis] <= node.hi[axis]))
                {
                    return false;
                }
                continue;
            }
            const float t0 = ((positive[axis] ? node.lo[axis] : node.hi[axis]) - o[axis]) * inv[axis];
            const float t1 = ((positive[axis] ? node.hi[axis] : node.lo[axis]) - o[axis]) * inv[axis];
            tNear = t0 > tNear ? t0 : tNear;
            tFar = t1 < tFar ? t1 : tFar;
        }
        tEnter = tNear * kShrink;
        return tEnter <= tFar * kGrow;
    };

    float best = tMax;
    int bestTriangle = -1;
    float bestU = 0;
    float bestV = 0;
    struct Entry
    {
        uint32_t node;
        float t;
    };
    Entry stack[kStackSize];
    int top = 0;
    float rootEnter = 0;
    if (!enter(m_Nodes[m_Root], best, rootEnter))
    {
        return false;
    }
    stack[top++] = {m_Root, rootEnter};
    while (top > 0)
    {
        const Entry entry = stack[--top];
        if (entry.t > best)
        {
            continue;
        }
        const Node* node = &m_Nodes[entry.node];
        while (node->count == 0)
        {
            const uint32_t leftIndex = node->first;
            float tLeft = 0;
            float tRight = 0;
            const bool left = enter(m_Nodes[leftIndex], best, tLeft);
            const bool right = enter(m_Nodes[leftIndex + 1], best, tRight);
            if (left && right)
            {
                const bool leftFirst = tLeft <= tRight;
                stack[top++] = leftFirst ? Entry{leftIndex + 1, tRight} : Entry{leftIndex, tLeft};
                node = &m_Nodes[leftFirst ? leftIndex : leftIndex + 1];
            }
            else if (left || right)
            {
                node = &m_Nodes[left ? leftIndex : leftIndex + 1];
            }
            else
            {
                node = nullptr;
                break;
            }
        }
        if (node == nullptr)
        {
            continue;
        }
        for (uint32_t k = node->first; k < node->first + node->count; ++k)
        {
            const Vector3& a = positions[static_cast<size_t>(indices[3 * size_t{k}])];
            const Vector3& b = positions[static_cast<size_t>(indices[3 * size_t{k} + 1])];
            const Vector3& c = positions[static_cast<size_t>(indices[3 * size_t{k} + 2])];
            const int index = static_cast<int>(k);
            RayTriangleHit h;
            // Rounding can let a ray meet a triangle of no area; only candidates pay the check.
            if (IntersectRayTriangle(origin, direction, a, b, c, best, h) &&
                (h.t < best || bestTriangle < 0 || index < bestTriangle) && !IsDegenerate(a, b, c))
            {
                best = h.t;
                bestTriangle = index;
                bestU = h.u;
                bestV = h.v;
            }
        }
    }
    if (bestTriangle < 0)
    {
        return false;
    }
    hit = {best, bestTriangle, bestU, bestV};
    return true;
}

}  // namespace Engine
