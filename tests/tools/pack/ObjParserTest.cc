// OBJ sources made into meshes: corner forms and negative indices, fan triangulation, the turn to
// the engine's handedness, material groups as sub-meshes, malformed lines named by file and line,
// and an OBJ packed into a bundle that the engine loads as a mesh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PackTestSupport.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/framework/core/Exceptions.h"
#include "pack/ObjParser.h"
#include "support/EngineTest.h"
#include "support/ErrorOf.h"

namespace PackTest
{
namespace
{

using Engine::Mesh;
using Engine::Vector2;
using Engine::Vector3;
using Pack::ObjParser;
using ::testing::HasSubstr;

std::unique_ptr<Mesh> Parse(const std::string& text)
{
    return ObjParser::Parse(text, "models/test.obj", "Test");
}

std::string ErrorOf(const std::string& text)
{
    return KestrelTest::ErrorOf<VEX::Kestrel::Core::FormatException>([&] { Parse(text); });
}

TEST(ObjParser, CornerFormsNegativeIndicesAndFansBecomeEngineTriangles)
{
    auto mesh = Parse(R"(# a quad and a triangle
mtllib car.mtl
o Quad
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
s off
f 1/1/1 2/2/1 3/3/1 4/4/1
g Tail
v 2 0 0.5 1.0
f -4/-3/-1 -1/-3/-1 -3/-2/-1
)");
    // Corners repeating a v/vt/vn triple share a vertex: 4 for the quad, 1 new for the triangle.
    ASSERT_EQ(mesh->vertexCount(), 5);
    EXPECT_EQ(mesh->subMeshCount(), 1);
    // Fans from the first corner, each reversed for the engine's clockwise front faces.
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2, 1, 2, 4}));
    // x is negated into the engine's left-handed space; uv and the other axes stay.
    EXPECT_EQ(mesh->vertices()[1], (Vector3{-1, 0, 0}));
    EXPECT_EQ(mesh->vertices()[4], (Vector3{-2, 0, 0.5f}));
    EXPECT_EQ(mesh->uv()[2], (Vector2{1, 1}));
    EXPECT_EQ(mesh->uv()[4], (Vector2{1, 0}));
    EXPECT_EQ(mesh->normals()[0], (Vector3{-0.0f, 0, 1}));

    // The same position with another texture coordinate is another vertex.
    auto seam = Parse("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nf 1/1 2/1 3/1\nf 1/2 3/1 2/1\n");
    EXPECT_EQ(seam->vertexCount(), 4);
    // Without normals in the file they are recalculated; the face still faces +z, as in the file.
    ASSERT_EQ(seam->normals().size(), 4u);
    EXPECT_EQ(seam->normals()[0], (Vector3{0, 0, 1}));
    EXPECT_EQ(seam->bounds().min(), (Vector3{-1, 0, 0}));
    EXPECT_EQ(seam->bounds().max(), (Vector3{0, 1, 0}));
}

TEST(ObjParser, MaterialGroupsBecomeSubMeshesInTheOrderOfTheirFirstFace)
{
    auto mesh = Parse(R"(v 0 0 0
v 1 0 0
v 0 1 0
v 1 1 0
f 1 2 3
usemtl Paint
f 2 4 3
usemtl Unused
usemtl Glass
f 3 2 1
usemtl Paint
f 4 2 1
)");
    // Faces before any material first; a material without faces makes no sub-mesh; returning
    // to a material adds to its sub-mesh.
    ASSERT_EQ(mesh->subMeshCount(), 3);
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{1, 2, 3, 3, 0, 1}));
    EXPECT_EQ(mesh->GetTriangles(2), (std::vector<int>{2, 0, 1}));
}

TEST(ObjParser, MalformedLinesAreRefusedNamingTheFileAndLine)
{
    const std::string three = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"v 1 2\n", "models/test.obj:1: \"v\" takes 3 to 4 numbers, not 2."},
        {"v 1 x 3\n", "models/test.obj:1: 'x' is not a finite number."},
        {"v 1 nan 3\n", "models/test.obj:1: 'nan' is not a finite number."},
        {"v 1 1e99 3\n", "models/test.obj:1: '1e99' is not a finite number."},
        {"vn 0 0 1 0\n", "\"vn\" takes 3 numbers, not 4."},
        {"vt\n", "\"vt\" takes 1 to 3 numbers, not 0."},
        {three + "f 1 2\n", "models/test.obj:4: a face needs at least three corners."},
        {three + "f 1 2 4\n", "models/test.obj:4: the position index 4 names none of the 3 read so far."},
        {three + "f 1 2 -4\n", "the position index -4 names none of the 3 read so far."},
        {three + "f 0 1 2\n", "'0' is not a position index."},
        {three + "f 1 2 3x\n", "'3x' is not a position index."},
        {three + "f 1/1 2 3\n", "the texture coordinate index 1 names none of the 0 read so far."},
        {three + "vt 0 0\nf 1/1 2 3\n",
         "models/test.obj:5: the corner '2' has another form than the first face's (with texture "
         "coordinates, without normals)."},
        {three + "vt 0 0\nf 1/1 2/1 3/1\n\nf 1 2 3\n", "models/test.obj:7: the corner '1' has another form"},
        {three + "f 1/ 2/ 3/\n", "the corner '1/' is not v, v/vt, v//vn or v/vt/vn."},
        {three + "vn 0 0 1\nf 1// 2//1 3//1\n", "'' is not a normal index."},
        {three + "usemtl\n", "models/test.obj:4: \"usemtl\" takes one material name."},
        {three + "l 1 2\n", "models/test.obj:4: the statement \"l\" is not supported."},
        {three, "models/test.obj: it has no faces."},
    };
    for (const auto& [text, message] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_THAT(ErrorOf(text), HasSubstr(message));
    }
    // Windows line ends and trailing comments are fine.
    EXPECT_EQ(ErrorOf("v 0 0 0\r\nv 1 0 0 # corner\r\nv 0 1 0\r\nf 1 2 3\r\n"), KestrelTest::kNoError);
}

class PackedMeshTest : public EngineTesting::EngineTest
{
};

TEST_F(PackedMeshTest, AnObjPackedIntoABundleLoadsAsAMeshWithItsNormals)
{
    MiniSource mini;
    mini.Edit(
        "pack.json", R"({ "asset": "Assets/Extra/more.txt")",
        R"({ "asset": "Assets/Models/Wedge.mesh", "mesh": "models/wedge.obj" }, { "asset": "Assets/Extra/more.txt")");
    mini.Write("models/wedge.obj", R"(v 0 0 0
v 1 0 0
v 0 1 0
v 0 0 1
vn 0 0 -1
vn 0.577 0.577 0.577
usemtl Front
f 1//1 3//1 2//1
usemtl Slope
f 2//2 3//2 4//2
)");
    const Pack::PackResult result = Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
    std::string file;
    for (const Pack::PackedResource& resource : result.resources)
    {
        if (resource.path == "extra/pack")
        {
            file = (mini.Server() / result.remoteFolder /
                    ("extra/pack_" + std::to_string(resource.crc32) + ".dat"))
                       .string();
        }
    }
    ASSERT_FALSE(file.empty());
    auto* mesh = dynamic_cast<Mesh*>(LoadBundleAsset(file, 8, "Assets/Models/Wedge.mesh"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->vertexCount(), 6);
    ASSERT_EQ(mesh->normals().size(), 6u);
    EXPECT_EQ(mesh->normals()[0], (Vector3{-0.0f, 0, -1}));
    EXPECT_EQ(mesh->normals()[5], (Vector3{-0.577f, 0.577f, 0.577f}));
    EXPECT_EQ(mesh->vertices()[1], (Vector3{0, 1, 0}));

    // A malformed source fails the pack, naming the file and line.
    mini.Write("models/wedge.obj", "v 0 0 0\nv 1 0\n");
    try
    {
        Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
        ADD_FAILURE() << "packed";
    }
    catch (const VEX::Kestrel::Core::FormatException& e)
    {
        EXPECT_THAT(e.what(), HasSubstr("models/wedge.obj:2: \"v\" takes 3 to 4 numbers, not 2."));
    }
}

}  // namespace
}  // namespace PackTest
