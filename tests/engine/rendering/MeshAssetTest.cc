// Mesh assets: the byte layout round trip through a bundle and a built-in resource, a scene's mesh
// filter naming one, and damaged assets refused before anything is allocated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/assets/LittleEndian.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/MeshFilter.h"
#include "kestrel/engine/rendering/MeshFormat.h"
#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::Mesh;
namespace MeshFormat = Engine::MeshFormat;

// Round-trips one small mesh through MeshFormat and checks that damaged bytes are refused with a
// named reason. Sample builds four vertices with every channel and two sub-meshes; the tests write
// it to bytes, then read those back directly, from a bundle or through a scene's mesh filter.
// ExpectSameContent compares the outcome with the mesh the bytes came from. Damage turns a refusal
// into its message, so that one table can cover many kinds of damage. Vertices are set before the
// channels and triangles, whose counts and indices are checked against them.
std::unique_ptr<Mesh> Sample()
{
    auto mesh = std::make_unique<Mesh>("Sample");
    mesh->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, -0.5f}});
    mesh->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0.6f, -0.8f}});
    mesh->SetUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->SetColors({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}});
    // The count comes first, because SetTriangles throws for a sub-mesh outside it.
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles({0, 1, 2}, 0);
    mesh->SetTriangles({0, 2, 3}, 1);
    return mesh;
}

void ExpectSameContent(const Mesh& a, const Mesh& b)
{
    // The comparison is exact, with no float tolerance: values such as 0.6f must come back
    // unchanged, since the bytes are meant to hold them without loss.
    EXPECT_EQ(a.vertices(), b.vertices());
    EXPECT_EQ(a.normals(), b.normals());
    EXPECT_EQ(a.uv(), b.uv());
    EXPECT_EQ(a.colors(), b.colors());
    // ASSERT leaves this helper when the counts differ, so the loop can't ask b for a sub-mesh it
    // lacks, which would throw. The calling test still runs on.
    ASSERT_EQ(a.subMeshCount(), b.subMeshCount());
    for (int i = 0; i < a.subMeshCount(); ++i)
    {
        EXPECT_EQ(a.GetTriangles(i), b.GetTriangles(i));
    }
}

class MeshAssetTest : public EngineTest
{
protected:
    // Gives the message of the refusal, or "read" if the bytes were accepted. "read" holds none of
    // the expected texts, so wrongly accepted bytes fail the caller's checks. Exceptions of other
    // types are not caught here.
    static std::string Damage(const std::vector<uint8_t>& bytes)
    {
        try
        {
            MeshFormat::Read("Broken", bytes);
        }
        catch (const Engine::EngineException& e)
        {
            return e.what();
        }
        return "read";
    }
};

TEST_F(MeshAssetTest, EveryChannelAndSubMeshSurvivesTheBytesAndChannelsLeftOutStayEmpty)
{
    auto mesh = Sample();
    auto read = MeshFormat::Read("Again", MeshFormat::Write(*mesh));
    // The name comes from the argument to Read, not from the mesh that was written, which is
    // called "Sample".
    EXPECT_EQ(read->name(), "Again");
    ExpectSameContent(*read, *mesh);

    // With only positions and triangles set, the other channels must read back empty, not as zeros
    // for each vertex.
    Mesh bare("Bare");
    bare.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    bare.SetTriangles({0, 2, 1});
    auto bareRead = MeshFormat::Read("Bare", MeshFormat::Write(bare));
    ExpectSameContent(*bareRead, bare);
    EXPECT_TRUE(bareRead->normals().empty());
    EXPECT_TRUE(bareRead->colors().empty());
}

TEST_F(MeshAssetTest, ABundleMeshAssetLoadsAsAMeshAndAResourceMeshFillsASceneMeshFilter)
{
    auto mesh = Sample();
    Engine::AssetBundleWriter writer;
    writer.Add("Assets/Models/Sample.mesh", Engine::AssetType::Mesh, MeshFormat::Write(*mesh));
    const std::string path = (root() / "models.dat").string();
    writer.WriteFile(path);
    // The cast gives null both for a failed load and for an asset of another type, so the ASSERT
    // below covers the two.
    auto* loaded = dynamic_cast<Mesh*>(LoadBundleAsset(path, 0, "Assets/Models/Sample.mesh"));
    ASSERT_NE(loaded, nullptr);
    ExpectSameContent(*loaded, *mesh);

    // The scene below names this file as "Models/Sample": relative to Resources and without the
    // extension.
    const auto file = root() / "package" / "Resources" / "Models" / "Sample.mesh";
    std::filesystem::create_directories(file.parent_path());
    const std::vector<uint8_t> bytes = MeshFormat::Write(*mesh);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the scene load reads it. Binary mode keeps bytes that look like line ends from being
    // translated.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [{"name": "Car", "layer": 9, "components": [
        {"type": "MeshFilter", "fields": {"m_Mesh": "Models/Sample"}}]}]})",
                                            "car.json");
    auto* car = Engine::GameObject::Find("Car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->layer(), 9);
    auto* filter = car->GetComponent<Engine::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->sharedMesh(), nullptr);
    EXPECT_EQ(filter->sharedMesh()->name(), "Sample");
    ExpectSameContent(*filter->sharedMesh(), *mesh);
}

TEST_F(MeshAssetTest, DamagedAssetsAreRefusedWithTheReason)
{
    const std::vector<uint8_t> good = MeshFormat::Write(*Sample());
    // Header fields at 8 (vertices), 12 (channels), 16 (sub-meshes); positions from 20.
    auto with = [&](size_t offset, uint32_t value)
    {
        // Overwrites the four bytes at offset and keeps the length: with(12, 9) copies bytes 0 to
        // 11, appends 9 as four bytes, then goes on from byte 16. Only the chosen field is wrong,
        // so the reason can be traced to it.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(offset));
        Engine::PutU32(bytes, value);
        bytes.insert(bytes.end(), good.begin() + static_cast<std::ptrdiff_t>(offset + 4), good.end());
        return bytes;
    };
    // Each of the 4 vertices takes 12 bytes of position, 12 of normal, 8 of uv and 16 of colour,
    // so the first sub-mesh's index count is at 20 + 4 * 48 = 212 and its first index at 216.
    // Changing Sample's vertices or channels moves both.
    const size_t firstIndexCount = 20 + 4 * (12 + 12 + 8 + 16);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Several values sit right at a limit. 19 bytes is one short of the header; 0x7fffffff is the
    // largest int, so it passes the count check and fails on the data, while 0x80000000 is one
    // past it. 0x7ffffffe is a multiple of 3, so it gets as far as the data check. Index 4 is the
    // first invalid one for 4 vertices, and 0x7fc00000 is the bit pattern of a float NaN.
    const std::vector<Case> cases = {
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 19), "shorter than the mesh header"},
        {"magic", magic, "does not start with the mesh magic"},
        {"version", with(4, 2), "format version 2 is not supported"},
        {"channels", with(12, 8 | 1), "channel bits 9 name unknown channels"},
        // Counts far beyond the data are refused before any allocation.
        {"huge vertex count", with(8, 0x7fffffff), "positions are cut short"},
        {"vertex count too large for indices", with(8, 0x80000000), "vertex count 2147483648 is too large"},
        {"no sub-mesh", with(16, 0), "sub-mesh count 0 is outside"},
        {"huge sub-mesh count", with(16, 60000), "exceeds what the data can hold"},
        {"not a number", with(20, 0x7fc00000), "positions hold a value that is not a finite number"},
        {"index count", with(firstIndexCount, 4), "index count of 4, not a multiple of 3"},
        {"huge index count", with(firstIndexCount, 0x7ffffffe), "more indices than the data holds"},
        {"index past the vertices", with(firstIndexCount + 4, 4), "uses the index 4 of 4 vertices"},
        {"cut in the triangles", std::vector<uint8_t>(good.begin(), good.end() - 2), "more indices than"},
        {"trailing", trailing, "bytes after the last sub-mesh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string error = Damage(c.bytes);
        EXPECT_NE(error.find("Mesh asset 'Broken' is damaged: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // In a bundle, a damaged mesh loads as none, with the reason logged.
    Engine::AssetBundleWriter writer;
    writer.Add("Assets/Models/Broken.mesh", Engine::AssetType::Mesh, with(12, 8));
    const std::string path = (root() / "broken.dat").string();
    writer.WriteFile(path);
    EXPECT_EQ(LoadBundleAsset(path, 0, "Assets/Models/Broken.mesh"), nullptr);
    // Exactly one error is expected, and the ASSERT keeps the [0] below from reading an empty
    // list.
    ASSERT_EQ(Messages(Engine::LogType::Error).size(), 1u);
    EXPECT_NE(Messages(Engine::LogType::Error)[0].find("Broken.mesh' is damaged"), std::string::npos);
}

}  // namespace
}  // namespace EngineTesting
