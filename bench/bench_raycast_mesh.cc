// Ray casts against a 100,000-triangle mesh collider: 10,000 rays through Physics::Raycast against
// the same rays tested on every triangle with the same ray-triangle routine; and the collider's
// hierarchy build against one pass that computes every triangle's bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Bench.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/physics/MeshBvh.h"
#include "kestrel/engine/physics/MeshCollider.h"
#include "kestrel/engine/physics/Physics.h"
#include "kestrel/engine/physics/RayTriangle.h"
#include "kestrel/engine/rendering/Mesh.h"

namespace
{

using Engine::MeshBvh;
using Engine::Vector3;

constexpr int kRings = 200;
constexpr int kSegments = 250;  // 2 * 200 * 250 = 100,000 triangles
constexpr int kRays = 10000;

// A xorshift generator with a fixed seed, so every process casts the same rays. The state must not
// be zero, since the shifts and xors would then yield zero forever.
struct Rng
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    float Next()  // 0 to 1
    {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // The top 24 bits fit a float exactly, so the result runs from 0 to 16777215/16777216 and
        // never reaches 1.
        return static_cast<float>(state >> 40) / static_cast<float>(1ull << 24);
    }
};

// A bumpy torus, closed and without degenerate triangles, clockwise seen from outside.
struct Scene
{
    std::vector<Vector3> positions;
    std::vector<int> indices;
    std::vector<Engine::Ray> rays;

    Scene()
    {
        for (int i = 0; i < kRings; ++i)
        {
            // i stops short of kRings, so the seam has no duplicate vertices; the triangles close
            // it by wrapping their indices.
            const float a = 2 * 3.14159265f * static_cast<float>(i) / kRings;
            for (int j = 0; j < kSegments; ++j)
            {
                const float b = 2 * 3.14159265f * static_cast<float>(j) / kSegments;
                // The tube radius stays within 0.38 to 0.42. The whole multiples 7 and 5 make the
                // bumps meet at both seams.
                const float r = 0.4f + 0.02f * std::sin(7 * a) * std::cos(5 * b);
                positions.push_back({(1 + r * std::cos(b)) * std::cos(a), r * std::sin(b),
                                     (1 + r * std::cos(b)) * std::sin(a)});
            }
        }
        for (int i = 0; i < kRings; ++i)
        {
            for (int j = 0; j < kSegments; ++j)
            {
                const int p = i * kSegments + j;
                // The modulo joins the last ring and segment to the first: for i = 199, j = 249, p
                // is 49999, q is 249, pn is 49750 and qn is 0.
                const int q = ((i + 1) % kRings) * kSegments + j;
                const int pn = i * kSegments + (j + 1) % kSegments;
                const int qn = ((i + 1) % kRings) * kSegments + (j + 1) % kSegments;
                // The two triangles run along their shared edge pn-q in opposite directions, which
                // gives both the same facing.
                indices.insert(indices.end(), {p, pn, q, q, pn, qn});
            }
        }
        // From a sphere around the torus towards points near its surface: most rays hit.
        Rng rng;
        for (int k = 0; k < kRays; ++k)
        {
            // A uniform height u with a uniform angle spreads the origins evenly over the sphere.
            // Its radius of 3 keeps them outside the torus, which reaches at most 1.42 from the
            // centre.
            const float u = rng.Next() * 2 - 1;
            const float phi = rng.Next() * 6.2831853f;
            const float s = std::sqrt(1 - u * u);
            const Vector3 origin{3 * s * std::cos(phi), 3 * u, 3 * s * std::sin(phi)};
            // Scaling by size() - 1 keeps the index in range even if the float product rounds up.
            const Vector3& target = positions[static_cast<size_t>(rng.Next() * (positions.size() - 1))];
            // Each axis is shifted by at most 0.025. Braces evaluate their elements left to right,
            // so the generator's draws land on the same axes everywhere.
            Vector3 d{target.x - origin.x + (rng.Next() - 0.5f) * 0.05f,
                      target.y - origin.y + (rng.Next() - 0.5f) * 0.05f,
                      target.z - origin.z + (rng.Next() - 0.5f) * 0.05f};
            rays.emplace_back(origin, d);
        }
    }
};

// Built on the first call and shared by both benchmarks, so they work on the same geometry.
const Scene& TheScene()
{
    static const Scene s_Scene;
    return s_Scene;
}

// A fingerprint of one pass over the rays: the sum of triangle indices exposes a different choice
// of triangle even where the hit count and distances agree.
struct Totals
{
    int hits = 0;
    double distance = 0;
    int64_t triangles = 0;
};

// Every triangle, nearest first, its corners gathered into one array before the clock starts.
Totals BruteForce(const Scene& scene, const std::vector<Vector3>& prepared)
{
    Totals totals;
    const size_t count = prepared.size() / 3;
    for (const Engine::Ray& ray : scene.rays)
    {
        // The same limit that Hierarchy passes to Raycast; the two must change together.
        float best = 1000;
        int bestTriangle = -1;
        for (size_t t = 0; t < count; ++t)
        {
            Engine::RayTriangleHit hit;
            // best shrinks with each accepted hit and is passed on as the new limit. At equal
            // distances the lower index wins: if triangles 10 and 11 both hit at 2.5, 10 stays.
            // The bestTriangle < 0 test lets a first hit exactly at the limit count.
            if (Engine::IntersectRayTriangle(ray.origin(), ray.direction(), prepared[3 * t],
                                             prepared[3 * t + 1], prepared[3 * t + 2], best, hit) &&
                (hit.t < best || bestTriangle < 0 || static_cast<int>(t) < bestTriangle))
            {
                best = hit.t;
                bestTriangle = static_cast<int>(t);
            }
        }
        if (bestTriangle >= 0)
        {
            ++totals.hits;
            totals.distance += best;
            totals.triangles += bestTriangle;
        }
    }
    return totals;
}

Totals Hierarchy(const Scene& scene)
{
    Totals totals;
    for (const Engine::Ray& ray : scene.rays)
    {
        Engine::RaycastHit hit;
        if (Engine::Physics::Raycast(ray, hit, 1000))
        {
            ++totals.hits;
            totals.distance += hit.distance;
            totals.triangles += hit.triangleIndex;
        }
    }
    return totals;
}

KestrelBench::Result Raycasts()
{
    const Scene& scene = TheScene();
    // Three consecutive corners per triangle, so triangle t starts at 3 * t and the timed loop
    // needs no index lookups.
    std::vector<Vector3> prepared;
    for (size_t t = 0; t < scene.indices.size(); t += 3)
    {
        const Vector3& a = scene.positions[static_cast<size_t>(scene.indices[t])];
        const Vector3& b = scene.positions[static_cast<size_t>(scene.indices[t + 1])];
        const Vector3& c = scene.positions[static_cast<size_t>(scene.indices[t + 2])];
        prepared.insert(prepared.end(), {a, b, c});
    }
    Engine::Player player;
    Engine::Mesh mesh("Torus");
    mesh.SetVertices(scene.positions);
    mesh.SetTriangles(scene.indices);
    // Raycast is given no collider and finds this one through the scene. The collider gets a
    // pointer to the local mesh, which outlives all the queries here.
    Engine::GameObject::Create("Torus")->AddComponent<Engine::MeshCollider>()->SetSharedMesh(&mesh);
    // The hierarchy is built by the first query, before the clock starts.
    Engine::Physics::Raycast(scene.rays[0]);
    Totals ours;
    Totals brute;
    // Each run overwrites its totals, so the check below compares the last run of each side.
    auto [oursSeconds, bruteSeconds] = KestrelBench::Alternate(
        5, [&] { ours = Hierarchy(scene); }, [&] { brute = BruteForce(scene, prepared); });
    // Exact comparison of the doubles works because both sides add their distances in the same ray
    // order; summing in another order could round differently.
    if (ours.hits != brute.hits || ours.triangles != brute.triangles || ours.distance != brute.distance)
    {
        throw std::runtime_error("the hierarchy's hits differ from every triangle's");
    }
    const double rays = static_cast<double>(scene.rays.size());
    // Time becomes a rate, hence Better::Higher: 10,000 rays in 0.01 s are 1 Mrays/s.
    auto perSecond = [rays](double seconds) { return rays / seconds / 1e6; };
    return KestrelBench::Compare("Mrays/s", "every_triangle", KestrelBench::Better::Higher,
                                 KestrelBench::Map(oursSeconds, perSecond),
                                 KestrelBench::Map(bruteSeconds, perSecond));
}

struct TriangleBounds
{
    float lo[3];
    float hi[3];
};

// Reads each triangle once and neither sorts nor builds a tree. The result's allocation is part of
// the measured pass.
std::vector<TriangleBounds> BoundsPass(const Scene& scene)
{
    std::vector<TriangleBounds> bounds(scene.indices.size() / 3);
    for (size_t t = 0; t < bounds.size(); ++t)
    {
        const Vector3& a = scene.positions[static_cast<size_t>(scene.indices[3 * t])];
        const Vector3& b = scene.positions[static_cast<size_t>(scene.indices[3 * t + 1])];
        const Vector3& c = scene.positions[static_cast<size_t>(scene.indices[3 * t + 2])];
        bounds[t] = {{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})},
                     {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})}};
    }
    return bounds;
}

// The hierarchy a mesh collider builds for the mesh, against the bounds pass; the runs alternate.
KestrelBench::Result Build()
{
    // Fetched before the runs, so generating the torus is never timed.
    const Scene& scene = TheScene();
    auto [ours, bounds] = KestrelBench::Alternate(
        40,
        [&]
        {
            // A new hierarchy for every run, so each one pays for the full build and also for the
            // destruction at the end of the lambda.
            MeshBvh bvh(scene.positions, scene.indices);
            KestrelBench::DoNotOptimize(bvh.nodeCount());
        },
        [&]
        {
            auto pass = BoundsPass(scene);
            KestrelBench::DoNotOptimize(pass.data());
        });
    auto ms = [](double seconds) { return seconds * 1e3; };
    return KestrelBench::Compare("ms", "triangle_bounds_pass", KestrelBench::Better::Lower,
                                 KestrelBench::Map(ours, ms), KestrelBench::Map(bounds, ms));
}

}  // namespace

KESTREL_BENCHMARK("raycast_mesh", Raycasts);
KESTREL_BENCHMARK("raycast_mesh_build", Build);
