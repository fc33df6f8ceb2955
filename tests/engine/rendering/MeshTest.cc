// Meshes, mesh filters, renderers' materials and the material property bag: sub-mesh ranges,
// refused changes that keep the mesh whole, identities, and the per-object instance copies.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/MeshFilter.h"
#include "kestrel/engine/rendering/MeshRenderer.h"
#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::Color;
using Engine::Material;
using Engine::Mesh;
using Engine::Vector2;
using Engine::Vector3;

// Two quads side by side, the second one in sub-mesh 1.
std::unique_ptr<Mesh> TwoQuads()
{
    auto mesh = std::make_unique<Mesh>("TwoQuads");
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 1, 0}, {2, 0, 0}});
    mesh->SetUv({{0, 0}, {0, 1}, {0.5f, 1}, {0.5f, 0}, {1, 1}, {1, 0}});
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->SetTriangles({3, 2, 4, 3, 4, 5}, 1);
    return mesh;
}

using MeshTest = EngineTest;

TEST_F(MeshTest, SubMeshesAreRangesOfOneTriangleList)
{
    auto mesh = TwoQuads();
    EXPECT_EQ(mesh->vertexCount(), 6);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5}));
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{3, 2, 4, 3, 4, 5}));

    // Replacing the first sub-mesh with fewer triangles moves the second one's range.
    mesh->SetTriangles({2, 3, 0}, 0);
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{3, 2, 4, 3, 4, 5}));
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{2, 3, 0, 3, 2, 4, 3, 4, 5}));

    // A third sub-mesh starts empty; going back to one drops the others' triangles.
    mesh->SetSubMeshCount(3);
    EXPECT_TRUE(mesh->GetTriangles(2).empty());
    mesh->SetTriangles({5, 4, 3}, 2);
    mesh->SetSubMeshCount(1);
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{2, 3, 0}));

    // Setting them all makes one sub-mesh.
    auto other = TwoQuads();
    other->SetTriangles({0, 1, 2});
    EXPECT_EQ(other->subMeshCount(), 1);
    EXPECT_EQ(other->GetTriangles(0), (std::vector<int>{0, 1, 2}));
}

TEST_F(MeshTest, RefusedChangesThrowAndKeepTheMeshAsItWas)
{
    const std::vector<std::pair<const char*, std::function<void(Mesh&)>>> cases = {
        {"index past the vertices",
         [](Mesh& m) {
             m.SetTriangles({0, 1, 6}, 0);
         }},
        {"negative index",
         [](Mesh& m) {
             m.SetTriangles({0, -1, 2}, 1);
         }},
        {"count not a multiple of 3",
         [](Mesh& m) {
             m.SetTriangles({0, 1, 2, 3});
         }},
        {"sub-mesh outside",
         [](Mesh& m) {
             m.SetTriangles({0, 1, 2}, 2);
         }},
        {"reading a sub-mesh outside", [](Mesh& m) { m.GetTriangles(-1); }},
        {"no sub-mesh", [](Mesh& m) { m.SetSubMeshCount(0); }},
        {"normals of another count",
         [](Mesh& m) {
             m.SetNormals({{0, 0, 1}});
         }},
        {"uv of another count", [](Mesh& m) { m.SetUv(std::vector<Vector2>(7)); }},
        {"colours of another count", [](Mesh& m) { m.SetColors(std::vector<Color>(5)); }},
        {"vertices fewer than the triangles use",
         [](Mesh& m) {
             m.SetVertices({{0, 0, 0}, {1, 1, 1}});
         }},
        {"a vertex not finite",
         [](Mesh& m) {
             m.SetVertices(std::vector<Vector3>(6, Vector3{0, std::numeric_limits<float>::quiet_NaN(), 0}));
         }},
    };
    for (const auto& [what, change] : cases)
    {
        SCOPED_TRACE(what);
        auto mesh = TwoQuads();
        const uint64_t version = mesh->version();
        EXPECT_THROW(change(*mesh), Engine::EngineException);
        EXPECT_EQ(mesh->vertexCount(), 6);
        EXPECT_EQ(mesh->uv().size(), 6u);
        EXPECT_EQ(mesh->subMeshCount(), 2);
        EXPECT_EQ(mesh->triangles().size(), 12u);
        EXPECT_EQ(mesh->version(), version);
    }
}

TEST_F(MeshTest, ChannelsFollowTheVertexCountAndOnlyGeometryChangesTheVersion)
{
    auto mesh = TwoQuads();
    mesh->SetTriangles({0, 1, 2});
    uint64_t version = mesh->version();
    mesh->SetUv(std::vector<Vector2>(6, Vector2{0.25f, 0.75f}));
    mesh->SetNormals(std::vector<Vector3>(6, Vector3{0, 0, -1}));
    EXPECT_EQ(mesh->version(), version);

    // More vertices pad the channels that are set (normals and uv), and change the version.
    std::vector<Vector3> more = mesh->vertices();
    more.push_back({3, 0, 0});
    mesh->SetVertices(more);
    EXPECT_GT(mesh->version(), version);
    EXPECT_EQ(mesh->normals().size(), 7u);
    EXPECT_EQ(mesh->normals()[6], (Vector3{}));
    EXPECT_EQ(mesh->uv()[5], (Vector2{0.25f, 0.75f}));
    EXPECT_TRUE(mesh->colors().empty());
    version = mesh->version();
    mesh->SetTriangles({0, 2, 1});
    EXPECT_GT(mesh->version(), version);
}

TEST_F(MeshTest, NormalsWeighFacesByAreaAndBoundsFollowTriangles)
{
    // Corner 0 is shared by a big face looking down -z (clockwise seen from -z) and a small face
    // looking along +x; its normal leans to the big one by the ratio of their areas (8 to 1).
    Mesh mesh("Corner");
    mesh.SetVertices({{0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {0, 0, 1}, {0, 2, 0}, {9, 9, 9}});
    mesh.SetTriangles({0, 1, 2, 0, 4, 3});
    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.normals().size(), 6u);
    const Vector3 expected = Vector3{1, 0, -8}.normalized();
    EXPECT_NEAR(mesh.normals()[0].x, expected.x, 1e-6f);
    EXPECT_NEAR(mesh.normals()[0].z, expected.z, 1e-6f);
    EXPECT_EQ(mesh.normals()[2], (Vector3{0, 0, -1}));
    EXPECT_EQ(mesh.normals()[3], (Vector3{1, 0, 0}));
    // A vertex no triangle uses gets no direction.
    EXPECT_EQ(mesh.normals()[5], (Vector3{}));

    // Triangles bring the bounds up to date (every vertex counts); vertices alone do not.
    EXPECT_EQ(mesh.bounds().min(), (Vector3{0, 0, 0}));
    EXPECT_EQ(mesh.bounds().max(), (Vector3{9, 9, 9}));
    mesh.SetVertices({{0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {0, 0, 1}, {0, 2, 0}, {-1, -1, -1}});
    EXPECT_EQ(mesh.bounds().max(), (Vector3{9, 9, 9}));
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.bounds().min(), (Vector3{-1, -1, -1}));
    EXPECT_EQ(mesh.bounds().max(), (Vector3{4, 4, 1}));
}

TEST_F(MeshTest, CopiesHaveTheContentAndANewIdentity)
{
    auto mesh = TwoQuads();
    mesh->MarkDynamic();
    Mesh copy(*mesh);
    EXPECT_NE(copy.id(), mesh->id());
    EXPECT_NE(copy.GetInstanceID(), mesh->GetInstanceID());
    EXPECT_EQ(copy.name(), "TwoQuads");
    EXPECT_EQ(copy.vertices(), mesh->vertices());
    EXPECT_EQ(copy.uv(), mesh->uv());
    EXPECT_EQ(copy.GetTriangles(1), mesh->GetTriangles(1));
    EXPECT_TRUE(copy.isDynamic());

    // An id is never given twice, even when a new mesh takes a freed one's memory.
    const uint64_t oldId = mesh->id();
    mesh.reset();
    auto next = std::make_unique<Mesh>();
    EXPECT_GT(next->id(), oldId);
}

TEST_F(MeshTest, AFilterCopiesItsSharedMeshOnceOnFirstAccessToMesh)
{
    auto asset = TwoQuads();
    auto* go = Engine::GameObject::Create("Car");
    auto* filter = go->AddComponent<Engine::MeshFilter>();
    filter->SetSharedMesh(asset.get());
    EXPECT_EQ(filter->sharedMesh(), asset.get());

    Mesh* instance = filter->mesh();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, asset.get());
    EXPECT_EQ(instance->name(), "TwoQuads Instance");
    EXPECT_EQ(filter->sharedMesh(), instance);
    EXPECT_EQ(filter->mesh(), instance);
    instance->SetTriangles({0, 1, 2});
    EXPECT_EQ(asset->subMeshCount(), 2);

    // Assigning another asset and asking again copies that one.
    auto other = TwoQuads();
    filter->SetMesh(other.get());
    EXPECT_EQ(filter->sharedMesh(), other.get());
    Mesh* second = filter->mesh();
    EXPECT_NE(second, other.get());
    EXPECT_EQ(second->triangles(), other->triangles());

    // With no mesh at all, mesh() gives an empty one of the filter's own.
    auto* bare = Engine::GameObject::Create("Bare")->AddComponent<Engine::MeshFilter>();
    EXPECT_EQ(bare->sharedMesh(), nullptr);
    ASSERT_NE(bare->mesh(), nullptr);
    EXPECT_EQ(bare->mesh()->vertexCount(), 0);
}

TEST_F(MeshTest, RenderersCopyEachMaterialSlotOnceAndLeaveTheSharedOnesAlone)
{
    auto paint = std::make_unique<Material>("Car/Paint");
    paint->SetName("Paint");
    paint->SetColor("_Color", {1, 0, 0, 1});
    auto glass = std::make_unique<Material>("Car/Glass");
    auto* renderer = Engine::GameObject::Create("Car")->AddComponent<Engine::MeshRenderer>();
    EXPECT_EQ(renderer->sharedMaterial(), nullptr);
    EXPECT_EQ(renderer->material(), nullptr);

    renderer->SetSharedMaterials({paint.get(), glass.get()});
    EXPECT_EQ(renderer->sharedMaterial(), paint.get());
    Material* own = renderer->material();
    ASSERT_NE(own, paint.get());
    EXPECT_EQ(own->name(), "Paint (Instance)");
    EXPECT_EQ(own->GetColor("_Color"), (Color{1, 0, 0, 1}));
    own->SetColor("_Color", {0, 0, 1, 1});
    EXPECT_EQ(paint->GetColor("_Color"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(renderer->material(), own);

    const std::vector<Material*> all = renderer->materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], own);
    EXPECT_NE(all[1], glass.get());
    EXPECT_EQ(renderer->sharedMaterials(), all);

    // Assigning does not copy; a destroyed shared material reads as null.
    auto chrome = std::make_unique<Material>("Car/Chrome");
    renderer->SetMaterial(chrome.get());
    EXPECT_EQ(renderer->sharedMaterial(), chrome.get());
    chrome.reset();
    EXPECT_EQ(renderer->sharedMaterial(), nullptr);
    EXPECT_EQ(renderer->material(), nullptr);
}

TEST_F(MeshTest, MaterialsKeepPropertiesByKindAndCopiesAreIndependent)
{
    Material source("Workshop/Decal");
    auto texture = std::make_unique<Engine::Texture2D>(4, 4, "Mask");
    source.SetFloat("_Glossiness", 0.5f);
    source.SetInt("_Stencil", 3);
    source.SetVector("_Tiling", {2, 2, 0, 0});
    source.SetTexture("_MaskTex", texture.get());
    source.SetRenderQueue(3000);
    source.EnableKeyword("_MASK_ON");
    source.EnableKeyword("_ALPHA_ON");
    source.DisableKeyword("_ALPHA_ON");

    EXPECT_TRUE(source.HasProperty("_Stencil"));
    EXPECT_FALSE(source.HasProperty("_Color"));
    // Unset, or set as another kind: the zero value of the asked kind.
    EXPECT_EQ(source.GetFloat("_Stencil"), 0.0f);
    EXPECT_EQ(source.GetColor("_Color"), (Color{0, 0, 0, 0}));
    EXPECT_EQ(source.GetTexture("_MainTex"), nullptr);

    Material copy(source);
    EXPECT_EQ(copy.shaderName(), "Workshop/Decal");
    EXPECT_EQ(copy.renderQueue(), 3000);
    EXPECT_EQ(copy.GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(copy.GetInt("_Stencil"), 3);
    EXPECT_EQ(copy.GetVector("_Tiling"), (Engine::Vector4{2, 2, 0, 0}));
    EXPECT_EQ(copy.GetTexture("_MaskTex"), texture.get());
    EXPECT_EQ(copy.shaderKeywords(), (std::vector<std::string>{"_MASK_ON"}));
    copy.SetFloat("_Glossiness", 1);
    copy.DisableKeyword("_MASK_ON");
    EXPECT_EQ(source.GetFloat("_Glossiness"), 0.5f);
    EXPECT_TRUE(source.IsKeywordEnabled("_MASK_ON"));

    texture.reset();
    EXPECT_EQ(source.GetTexture("_MaskTex"), nullptr);
    EXPECT_TRUE(source.HasProperty("_MaskTex"));
}

}  // namespace
}  // namespace EngineTesting
