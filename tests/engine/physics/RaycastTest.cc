// Ray casts: mesh colliders against an independent brute-force reference on random meshes under
// a turned, scaled and moved transform; box and sphere hits with their normals; layer masks;
// RaycastAll's order; and the rulings (nothing behind the origin or past the distance, degenerate
// triangles, no mesh, inactive objects and disabled colliders, a mesh set to none and back).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/physics/LayerMask.h"
#include "kestrel/engine/physics/MeshCollider.h"
#include "kestrel/engine/physics/Physics.h"
#include "kestrel/engine/physics/SphereCollider.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::GameObject;
using Engine::Mesh;
using Engine::MeshCollider;
using Engine::Physics;
using Engine::Quaternion;
using Engine::RaycastHit;
using Engine::Vector2;
using Engine::Vector3;

// Doubles, written out apart from the engine's math, so a fault there cannot hide here.
struct D3
{
    double x, y, z;
};
D3 Sub(D3 a, D3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 Cross(D3 a, D3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(D3 a, D3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
D3 ToD(Vector3 v)
{
    return {v.x, v.y, v.z};
}

struct Reference
{
    int triangle = -1;
    double distance = 0;
    D3 weights{0, 0, 0};
    // Set when the answer could honestly go either way at float precision: the ray passes
    // within a hair of a triangle's edge, or two triangles are nearly as near.
    bool ambiguous = false;
};

// Every triangle of the mesh, placed in the world by the object's matrix: the nearest front face
// (the ray against the face's normal, clockwise seen from the front), degenerate ones never.
Reference BruteForce(const Mesh& mesh, const Engine::Matrix4x4& localToWorld, Vector3 origin,
                     Vector3 direction)
{
    const D3 o = ToD(origin);
    const D3 d = ToD(direction);
    const auto& p = mesh.vertices();
    const auto& t = mesh.triangles();
    Reference best;
    double second = INFINITY;
    constexpr double kHair = 1e-4;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
    {
        const D3 a = ToD(localToWorld.MultiplyPoint3x4(p[static_cast<size_t>(t[i])]));
        const D3 b = ToD(localToWorld.MultiplyPoint3x4(p[static_cast<size_t>(t[i + 1])]));
        const D3 c = ToD(localToWorld.MultiplyPoint3x4(p[static_cast<size_t>(t[i + 2])]));
        const D3 n = Cross(Sub(b, a), Sub(c, a));
        const double facing = Dot(n, d);
        if (Dot(n, n) == 0 || facing >= 0)
        {
            continue;
        }
        const double distance = Dot(n, Sub(a, o)) / facing;
        const D3 q{o.x + d.x * distance, o.y + d.y * distance, o.z + d.z * distance};
        // Weights by sub-triangle areas against the whole.
        const double whole = Dot(n, n);
        const double wa = Dot(n, Cross(Sub(b, q), Sub(c, q))) / whole;
        const double wb = Dot(n, Cross(Sub(c, q), Sub(a, q))) / whole;
        const double wc = 1 - wa - wb;
        const double margin = std::min({wa, wb, wc});
        if (distance < -kHair || margin < -kHair)
        {
            continue;
        }
        const bool edge = std::fabs(margin) <= kHair || std::fabs(distance) <= kHair;
        if (margin < 0 || distance < 0)
        {
            best.ambiguous = best.ambiguous || edge;
            continue;
        }
        if (best.triangle < 0 || distance < best.distance)
        {
            second = best.triangle < 0 ? second : best.distance;
            best = {static_cast<int>(i / 3), distance, {wa, wb, wc}, best.ambiguous || edge};
        }
        else
        {
            second = std::min(second, distance);
            best.ambiguous = best.ambiguous || edge;
        }
    }
    if (best.triangle >= 0 && second - best.distance <= kHair)
    {
        best.ambiguous = true;
    }
    return best;
}

// A mesh of `count` triangles: small ones of a wobbly sheet in strip order, or the same ones
// shuffled into no order at all; every tenth one degenerate (a repeated or a collinear corner).
std::unique_ptr<Mesh> RandomMesh(std::mt19937& rng, int count, bool shuffled)
{
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    const int side = static_cast<int>(std::sqrt(count / 2.0)) + 1;
    for (int k = 0; k < count; ++k)
    {
        const int cell = k / 2;
        const float x = static_cast<float>(cell % side) / side * 4 - 2;
        const float y = static_cast<float>(cell / side) / side * 4 - 2;
        const float s = 4.0f / side;
        const Vector3 a{x + unit(rng) * s * 0.3f, y + unit(rng) * s * 0.3f, unit(rng) * 0.5f};
        Vector3 b{x + s, y + unit(rng) * s, unit(rng) * 0.5f};
        Vector3 c{x + unit(rng) * s, y + s, unit(rng) * 0.5f};
        if (k % 10 == 3)
        {
            b = a;
        }
        else if (k % 10 == 7)
        {
            b = a + Vector3{1, 1, 1} * 0.25f;
            c = a + Vector3{1, 1, 1} * 0.5f;
        }
        const int first = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {a, b, c});
        // Faces toward -z and, every third, toward +z.
        if (k % 3 == 0)
        {
            triangles.insert(triangles.end(), {first, first + 2, first + 1});
        }
        else
        {
            triangles.insert(triangles.end(), {first, first + 1, first + 2});
        }
    }
    if (shuffled)
    {
        std::vector<std::array<int, 3>> faces;
        for (size_t i = 0; i < triangles.size(); i += 3)
        {
            faces.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
        }
        std::shuffle(faces.begin(), faces.end(), rng);
        triangles.clear();
        for (const auto& f : faces)
        {
            triangles.insert(triangles.end(), f.begin(), f.end());
        }
    }
    auto mesh = std::make_unique<Mesh>("Random");
    mesh->SetVertices(std::move(vertices));
    std::vector<Vector2> uv;
    for (const Vector3& v : mesh->vertices())
    {
        uv.push_back({v.x * 0.25f + 0.5f, v.y * 0.25f + 0.5f});
    }
    mesh->SetUv(std::move(uv));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

class RaycastTest : public EngineTest
{
protected:
    static GameObject* MeshObject(Mesh& mesh, const char* name = "Mesh")
    {
        auto* go = GameObject::Create(name);
        go->AddComponent<MeshCollider>()->SetSharedMesh(&mesh);
        return go;
    }

    static std::optional<RaycastHit> Cast(Vector3 origin, Vector3 direction, float maxDistance = INFINITY,
                                          int mask = Engine::LayerMask::kDefaultRaycastLayers)
    {
        RaycastHit hit;
        if (!Physics::Raycast(origin, direction, hit, maxDistance, mask))
        {
            return std::nullopt;
        }
        return hit;
    }
};

TEST_F(RaycastTest, MeshHitsAgreeWithEveryTriangleTestedOnRandomMeshes)
{
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> unit(0, 1);
    int hits = 0;
    int misses = 0;
    int skipped = 0;
    for (const bool shuffled : {false, true})
    {
        SCOPED_TRACE(shuffled ? "triangles in no order" : "triangles in strips");
        auto mesh = RandomMesh(rng, 600, shuffled);
        GameObject* go = MeshObject(*mesh);
        go->transform()->SetPosition({1, -2, 3});
        go->transform()->SetRotation(Quaternion::Euler(30, 45, 10));
        go->transform()->SetLocalScale({1.5f, 0.75f, 2});
        const Engine::Matrix4x4 toWorld = go->transform()->localToWorldMatrix();
        for (int r = 0; r < 400; ++r)
        {
            // From both sides of the sheet towards a point of a random triangle (or near it).
            const size_t target = static_cast<size_t>(unit(rng) * 599) * 3;
            const auto& p = mesh->vertices();
            const auto& t = mesh->triangles();
            const Vector3 aim = toWorld.MultiplyPoint3x4(
                (p[static_cast<size_t>(t[target])] + p[static_cast<size_t>(t[target + 1])] +
                 p[static_cast<size_t>(t[target + 2])]) /
                    3 +
                Vector3{unit(rng) - 0.5f, unit(rng) - 0.5f, 0} * 0.2f);
            const Vector3 from =
                toWorld.MultiplyPoint3x4({unit(rng) * 6 - 3, unit(rng) * 6 - 3, r % 2 == 0 ? -4.0f : 4.5f});
            const Vector3 direction = (aim - from).normalized();
            const Reference expected = BruteForce(*mesh, toWorld, from, direction);
            if (expected.ambiguous)
            {
                ++skipped;
                continue;
            }
            const auto hit = Cast(from, direction);
            ASSERT_EQ(hit.has_value(), expected.triangle >= 0) << "ray " << r;
            if (!hit)
            {
                ++misses;
                continue;
            }
            ++hits;
            EXPECT_EQ(hit->triangleIndex, expected.triangle) << "ray " << r;
            EXPECT_NEAR(hit->distance, expected.distance, 1e-4 * (1 + expected.distance)) << "ray " << r;
            EXPECT_NEAR(hit->barycentricCoordinate.x, expected.weights.x, 1e-3) << "ray " << r;
            EXPECT_NEAR(hit->barycentricCoordinate.y, expected.weights.y, 1e-3) << "ray " << r;
            EXPECT_NEAR(hit->barycentricCoordinate.z, expected.weights.z, 1e-3) << "ray " << r;
            const Vector3 point = from + direction * hit->distance;
            EXPECT_LT(Vector3::Distance(hit->point, point), 1e-4f);
            // The normal faces the ray and stands across the triangle in the world.
            EXPECT_LT(Vector3::Dot(hit->normal, direction), 0);
            EXPECT_NEAR(hit->normal.magnitude(), 1, 1e-5);
            const size_t first = 3 * static_cast<size_t>(hit->triangleIndex);
            const Vector3 wa = toWorld.MultiplyPoint3x4(p[static_cast<size_t>(t[first])]);
            const Vector3 wb = toWorld.MultiplyPoint3x4(p[static_cast<size_t>(t[first + 1])]);
            EXPECT_NEAR(Vector3::Dot(hit->normal, (wb - wa).normalized()), 0, 1e-4);
            // The uv there, from the corners' uv by the weights.
            const auto& uv = mesh->uv();
            const Vector2 expectedUv =
                uv[static_cast<size_t>(t[first])] * static_cast<float>(expected.weights.x) +
                uv[static_cast<size_t>(t[first + 1])] * static_cast<float>(expected.weights.y) +
                uv[static_cast<size_t>(t[first + 2])] * static_cast<float>(expected.weights.z);
            EXPECT_NEAR(hit->textureCoord.x, expectedUv.x, 1e-3);
            EXPECT_NEAR(hit->textureCoord.y, expectedUv.y, 1e-3);
            EXPECT_EQ(hit->collider.Get(), go->GetComponent<MeshCollider>());
        }
        Engine::Object::DestroyImmediate(go);
    }
    // Both outcomes were exercised, and few rays were too close to call.
    EXPECT_GT(hits, 150);
    EXPECT_GT(misses, 150);
    EXPECT_LT(skipped, 40);
}

TEST_F(RaycastTest, DegenerateTrianglesAndBackFacesAreNeverHitAndAMissingMeshIsSkipped)
{
    Mesh mesh("Flat");
    // 0: a repeated corner; 1: three corners on the line x = y; 2: the one real face, toward -z;
    // 3: a face toward -z too, behind it at z = 1.
    mesh.SetVertices({{0, 0, 0},
                      {0, 0, 0},
                      {1, 1, 0},
                      {-1, -1, 0},
                      {0, 0, 0},
                      {1, 1, 0},
                      {-1, -1, 0},
                      {-1, 1, 0},
                      {1, -1, 0},
                      {-1, -1, 1},
                      {-1, 1, 1},
                      {1, -1, 1}});
    mesh.SetTriangles({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    GameObject* go = MeshObject(mesh);
    // Right through the degenerate ones' line, then into face 2.
    const auto front = Cast({-0.25f, -0.25f, -5}, {0, 0, 1});
    ASSERT_TRUE(front);
    EXPECT_EQ(front->triangleIndex, 2);
    EXPECT_FLOAT_EQ(front->distance, 5);
    EXPECT_EQ(front->normal, (Vector3{0, 0, -1}));
    // Through the line where nothing else is.
    EXPECT_FALSE(Cast({0.5f, 0.5f, -5}, {0, 0, 1}));
    // From +z both faces show their backs.
    EXPECT_FALSE(Cast({-0.25f, -0.25f, 5}, {0, 0, -1}));

    go->GetComponent<MeshCollider>()->SetSharedMesh(nullptr);
    EXPECT_FALSE(Cast({-0.25f, -0.25f, -5}, {0, 0, 1}));
}

TEST_F(RaycastTest, AMeshSetToNoneAndBackIsHitAsItIsNowAndChangesAreSeenOnTheirOwn)
{
    Mesh mesh("Quad");
    mesh.SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    mesh.SetTriangles({0, 1, 2, 0, 2, 3});
    GameObject* go = MeshObject(mesh);
    auto* collider = go->GetComponent<MeshCollider>();
    ASSERT_TRUE(Cast({0.5f, -0.5f, -3}, {0, 0, 1}));

    // Moved back along z: the next query builds for the new version.
    mesh.SetVertices({{-1, -1, 2}, {-1, 1, 2}, {1, 1, 2}, {1, -1, 2}});
    auto moved = Cast({0.5f, -0.5f, -3}, {0, 0, 1});
    ASSERT_TRUE(moved);
    EXPECT_FLOAT_EQ(moved->distance, 5);

    collider->SetSharedMesh(nullptr);
    EXPECT_FALSE(Cast({0.5f, -0.5f, -3}, {0, 0, 1}));
    mesh.SetTriangles({0, 1, 2});
    collider->SetSharedMesh(&mesh);
    // Only the first triangle is left: (0.5, -0.5) lay in the second one.
    EXPECT_FALSE(Cast({0.5f, -0.5f, -3}, {0, 0, 1}));
    auto hit = Cast({-0.5f, 0.5f, -3}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->triangleIndex, 0);

    // A destroyed mesh reads as none.
    auto other = std::make_unique<Mesh>();
    other->SetVertices(mesh.vertices());
    other->SetTriangles(mesh.triangles());
    collider->SetSharedMesh(other.get());
    ASSERT_TRUE(Cast({-0.5f, 0.5f, -3}, {0, 0, 1}));
    other.reset();
    EXPECT_FALSE(Cast({-0.5f, 0.5f, -3}, {0, 0, 1}));
}

TEST_F(RaycastTest, BoxAndSphereHitsCarryTheFaceNormalInTheWorld)
{
    auto* box = GameObject::Create("Box");
    auto* boxCollider = box->AddComponent<Engine::BoxCollider>();
    boxCollider->SetCenter({0, 1, 0});
    boxCollider->SetSize({2, 2, 2});
    box->transform()->SetPosition({10, 0, 0});
    box->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    box->transform()->SetLocalScale({1, 1, 3});

    auto* ball = GameObject::Create("Ball");
    auto* sphere = ball->AddComponent<Engine::SphereCollider>();
    sphere->SetRadius(1);
    ball->transform()->SetPosition({-10, 0, 0});
    ball->transform()->SetLocalScale({0.5f, 2, 1});  // the largest axis scales the radius

    struct Case
    {
        const char* what;
        Vector3 origin;
        Vector3 direction;
        float distance;
        Vector3 normal;
        const GameObject* object;
    };
    // The box turned 90 degrees about y: its local z (3 units long) lies along world x; centre
    // (10, 1, 0); it spans x 7..13, y 0..2, z -1..1.
    const std::vector<Case> cases = {
        {"box from -x", {0, 1, 0}, {1, 0, 0}, 7, {-1, 0, 0}, box},
        {"box from above", {10, 9, 0.5f}, {0, -1, 0}, 7, {0, 1, 0}, box},
        {"box from +z", {12, 1.5f, 6}, {0, 0, -1}, 5, {0, 0, 1}, box},
        {"sphere from +x", {0, 0, 0}, {-1, 0, 0}, 8, {1, 0, 0}, ball},
        {"sphere from below", {-10, -5, 0}, {0, 1, 0}, 3, {0, -1, 0}, ball},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto hit = Cast(c.origin, c.direction);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4);
        EXPECT_NEAR(Vector3::Distance(hit->normal, c.normal), 0, 1e-5);
        EXPECT_NEAR(Vector3::Distance(hit->point, c.origin + c.direction * c.distance), 0, 1e-4);
        EXPECT_EQ(hit->transform(), c.object->transform());
        EXPECT_EQ(hit->triangleIndex, -1);
    }
    // From inside a box or a sphere there is nothing to enter.
    EXPECT_FALSE(Cast({10, 1, 0}, {1, 0, 0}));
    EXPECT_FALSE(Cast({-10, 0.5f, 0}, {0, 1, 0}));
    // A tangent grazes, a ray beside misses.
    EXPECT_TRUE(Cast({-12, 2, 0}, {1, 0, 0}));
    EXPECT_FALSE(Cast({-12, 2.01f, 0}, {1, 0, 0}));
}

TEST_F(RaycastTest, NothingBehindTheOriginPastTheDistanceOrOnObjectsNotTakingPart)
{
    auto* wall = GameObject::Create("Wall");
    wall->AddComponent<Engine::BoxCollider>()->SetSize({1, 10, 10});
    wall->transform()->SetPosition({5, 0, 0});
    // The near face is at x = 4.5.
    EXPECT_FALSE(Cast({10, 0, 0}, {1, 0, 0}));        // behind
    EXPECT_FALSE(Cast({0, 0, 0}, {1, 0, 0}, 4.49f));  // short of it
    EXPECT_TRUE(Cast({0, 0, 0}, {1, 0, 0}, 4.5f));    // to the face exactly
    EXPECT_FALSE(Cast({0, 0, 0}, {1, 0, 0}, -1));
    EXPECT_FALSE(Cast({0, 0, 0}, {1, 0, 0}, NAN));
    EXPECT_FALSE(Cast({0, 0, 0}, {0, 0, 0}));
    // The direction need not be unit length; the distance is still in world units.
    const auto scaled = Cast({0, 0, 0}, {8, 0, 0});
    ASSERT_TRUE(scaled);
    EXPECT_FLOAT_EQ(scaled->distance, 4.5f);

    auto* collider = wall->GetComponent<Engine::BoxCollider>();
    collider->SetEnabled(false);
    EXPECT_FALSE(Cast({0, 0, 0}, {1, 0, 0}));
    collider->SetEnabled(true);
    auto* parent = GameObject::Create("Parent");
    wall->transform()->SetParent(parent->transform());
    parent->SetActive(false);
    EXPECT_FALSE(Cast({0, 0, 0}, {1, 0, 0}));
    parent->SetActive(true);
    EXPECT_TRUE(Cast({0, 0, 0}, {1, 0, 0}));
    // Triggers are hit too, as the engine's queries do by default.
    collider->SetIsTrigger(true);
    EXPECT_TRUE(Cast({0, 0, 0}, {1, 0, 0}));
}

TEST_F(RaycastTest, LayerMasksSelectObjectsAndRaycastAllGivesOneHitPerColliderNearestFirst)
{
    Engine::LayerMask::SetLayerName(9, "Car");
    // Four walls along +x at 3, 6, 9 and 12; the second on "Car", the third on "Ignore Raycast".
    std::vector<GameObject*> walls;
    for (int i = 0; i < 4; ++i)
    {
        auto* wall = GameObject::Create("Wall" + std::to_string(i));
        wall->AddComponent<Engine::BoxCollider>()->SetSize({1, 4, 4});
        wall->transform()->SetPosition({3.5f + 3 * static_cast<float>(3 - i), 0, 0});
        walls.push_back(wall);
    }
    // Made in reverse order: the nearest wall is the last one made.
    walls[2]->SetLayer(Engine::LayerMask::NameToLayer("Car"));
    walls[1]->SetLayer(Engine::LayerMask::kIgnoreRaycastLayer);
    EXPECT_EQ(Engine::LayerMask::NameToLayer("Car"), 9);
    EXPECT_EQ(Engine::LayerMask::NameToLayer("Nothing"), -1);
    EXPECT_EQ(Engine::LayerMask::LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(Engine::LayerMask::GetMask({"Default", "Car", "Nothing"}), (1 << 0) | (1 << 9));
    EXPECT_THROW(Engine::LayerMask::SetLayerName(3, "Mine"), Engine::EngineException);
    EXPECT_THROW(Engine::LayerMask::SetLayerName(10, "Car"), Engine::EngineException);

    const auto names = [](const std::vector<RaycastHit>& hits)
    {
        std::vector<std::string> out;
        for (const RaycastHit& hit : hits)
        {
            out.push_back(hit.collider->gameObject()->name());
        }
        return out;
    };
    EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0})),
              (std::vector<std::string>{"Wall3", "Wall2", "Wall0"}));
    EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, INFINITY, Engine::LayerMask::kAllLayers)),
              (std::vector<std::string>{"Wall3", "Wall2", "Wall1", "Wall0"}));
    EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 7)),
              (std::vector<std::string>{"Wall3", "Wall2"}));
    const auto car = Cast({0, 0, 0}, {1, 0, 0}, INFINITY, Engine::LayerMask::GetMask({"Car"}));
    ASSERT_TRUE(car);
    EXPECT_EQ(car->collider->gameObject(), walls[2]);
    EXPECT_FALSE(Cast({0, 0, 0}, {1, 0, 0}, INFINITY, 0));
    // Copies keep the layer.
    EXPECT_EQ(Engine::Instantiator::Instantiate(*walls[2])->layer(), 9);
    EXPECT_THROW(walls[0]->SetLayer(32), Engine::EngineException);
}

}  // namespace
}  // namespace EngineTesting
