// What kestrel-pack writes, read back with the system's readers: the indexes, the bundles, the
// enciphered scripts, the tables, the version files and the settings, for the sample deployment
// and for a small source with known contents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <rapidjson/document.h>

#include <map>
#include <set>

#include "PackTestSupport.h"
#include "kestrel/engine/assets/AssetBundleFormat.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/MeshFormat.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/game/ClientConfig.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "pack/Packer.h"

namespace PackTest
{
namespace
{

namespace fs = std::filesystem;
namespace Asset = VEX::Kestrel::Core::Asset;
using Pack::PackedResource;
using Pack::PackResult;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using VEX::Kestrel::Core::Algorithm::Crc32;

// The settings the app package carries, through the system's loader; the script key with them.
std::vector<uint8_t> LoadKey(const fs::path& app)
{
    DataUtils::LoadDeploymentSettings(ReadText(app / "deployment.json"));
    std::vector<uint8_t> key = DataUtils::GetBundleEncryptData();
    DataUtils::ClearDeploymentSettings();
    return key;
}

// Asset name to bytes of a resource file, through the engine's container parser.
std::map<std::string, std::vector<uint8_t>> ReadBundle(const std::vector<uint8_t>& file)
{
    EXPECT_GE(file.size(), 8u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "KRES");
    const std::span<const uint8_t> container(file.data() + 8, file.size() - 8);
    const Engine::AssetBundleFormat::ParseResult parsed = Engine::AssetBundleFormat::Parse(container);
    EXPECT_EQ(parsed.error, "");
    std::map<std::string, std::vector<uint8_t>> assets;
    for (const auto& entry : parsed.entries)
    {
        // Data assets and meshes by their extension (as these sources name them), the rest text.
        EXPECT_EQ(entry.type, entry.name.ends_with(".asset")  ? Engine::AssetType::ScriptableObject
                              : entry.name.ends_with(".mesh") ? Engine::AssetType::Mesh
                                                              : Engine::AssetType::TextAsset)
            << entry.name;
        assets[entry.name].assign(
            container.begin() + static_cast<std::ptrdiff_t>(entry.dataOffset),
            container.begin() + static_cast<std::ptrdiff_t>(entry.dataOffset + entry.dataLength));
    }
    return assets;
}

std::vector<uint8_t> Decipher(std::vector<uint8_t> bytes, const std::vector<uint8_t>& key)
{
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] ^= key[i % key.size()];
    }
    return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Checks that hold for any pack: every resource of the remote index is on the server under its
// CRC, with that CRC and size; the installer index lists the same records for the bundles it
// ships; every asset of an index is in its bundle. Returns the remote index's bundles by path.
std::map<std::string, std::map<std::string, std::vector<uint8_t>>> CheckConsistent(
    const PackResult& result, const fs::path& app, const fs::path& server, const std::string& installerFolder)
{
    const fs::path remoteFolder = server / result.remoteFolder;
    const fs::path remoteIndexFile =
        remoteFolder / ("index_" + std::to_string(result.remoteIndexCrc32) + ".dat");
    const std::vector<uint8_t> remoteIndexBytes = ReadFile(remoteIndexFile);
    EXPECT_EQ(Crc32::Sum(std::span<const uint8_t>(remoteIndexBytes)), result.remoteIndexCrc32);
    EXPECT_EQ(static_cast<int64_t>(remoteIndexBytes.size()), result.remoteIndexSize);

    Asset::AssetIndexForRemote remote;
    ReadIndex(remoteIndexFile, remote);
    Asset::AssetIndexForInstaller installer;
    ReadIndex(app / installerFolder / "index.dat", installer);

    std::map<std::string, std::map<std::string, std::vector<uint8_t>>> bundles;
    EXPECT_EQ(remote.ResourceInfos().size(), result.resources.size());
    for (const auto& [path, info] : remote.ResourceInfos())
    {
        const std::vector<uint8_t> file =
            ReadFile(remoteFolder / (path + "_" + std::to_string(info->Crc32) + ".dat"));
        EXPECT_EQ(Crc32::Sum(std::span<const uint8_t>(file)), info->Crc32) << path;
        EXPECT_EQ(static_cast<int64_t>(file.size()), info->Size) << path;
        EXPECT_EQ(info->Hash.size(), 64u) << path;
        bundles[path] = ReadBundle(file);
        EXPECT_EQ(remote.ResourceBasicInfos().count(path), 1u) << path;

        if (auto it = installer.ResourceInfos().find(path); it != installer.ResourceInfos().end())
        {
            EXPECT_EQ(it->second->Hash, info->Hash);
            EXPECT_EQ(it->second->Size, info->Size);
            EXPECT_EQ(ReadFile(app / installerFolder / (path + ".dat")), file) << path;
        }
    }
    for (const auto& [assetPath, info] : remote.AssetInfos())
    {
        EXPECT_EQ(bundles[info->ResourcePath()].count(assetPath), 1u) << assetPath;
    }
    size_t bundleAssets = 0;
    for (const auto& [path, assets] : bundles)
    {
        bundleAssets += assets.size();
    }
    EXPECT_EQ(bundleAssets, remote.AssetInfos().size());
    for (const auto& [assetPath, info] : installer.AssetInfos())
    {
        EXPECT_EQ(installer.ResourceInfos().count(info->ResourcePath()), 1u) << assetPath;
    }

    // The resource update info advertises the remote index the launch then asks for.
    return bundles;
}

TEST(PackOutput, MiniSourceReadsBackWithTheSystemReaders)
{
    MiniSource mini;
    const PackResult result = Pack::Packer::Pack(
        Request(mini.Source(), mini.App(), mini.Server(), {"http://127.0.0.1:8080"}, "127.0.0.1", 9000));
    EXPECT_EQ(result.keySource, PackResult::KeySource::Generated);
    EXPECT_EQ(result.remoteFolder, "Android/2.3.4");
    EXPECT_EQ(result.scripts, 2u);
    const auto bundles = CheckConsistent(result, mini.App(), mini.Server(), "");

    // Indexes: header values, groups, basic infos and the derived resource dependency.
    Asset::AssetIndexForRemote remote;
    ReadIndex(mini.Server() / "Android/2.3.4" / ("index_" + std::to_string(result.remoteIndexCrc32) + ".dat"),
              remote);
    EXPECT_EQ(remote.Platform(), "Android");
    EXPECT_EQ(remote.BundleVersion(), "2.3.4");
    EXPECT_EQ(remote.InternalAssetVersion(), 5);
    ASSERT_EQ(remote.ResourceGroupInfos().size(), 2u);
    EXPECT_EQ(remote.ResourceGroupInfos()[0]->GroupId(), 0);
    EXPECT_EQ(remote.ResourceGroupInfos()[0]->ResourcePaths(), (Asset::PathSet{"base/code", "base/data"}));
    EXPECT_EQ(remote.ResourceGroupInfos()[1]->GroupId(), 7);
    EXPECT_EQ(remote.ResourceBasicInfos().at("extra/pack")->GroupId, 7);
    EXPECT_EQ(remote.ResourceBasicInfos().at("base/data")->DependingResourcePaths(),
              (Asset::PathSet{"extra/pack"}));
    EXPECT_EQ(remote.AssetInfos().at("Assets/Extra/more.txt")->DependencyAssetPaths(),
              (Asset::PathSet{"Assets/Notes/readme.txt"}));

    Asset::AssetIndexForInstaller installer;
    ReadIndex(mini.App() / "index.dat", installer);
    EXPECT_EQ(installer.Platform(), "Android");
    EXPECT_EQ(installer.ResourceInfos().size(), 1u);
    EXPECT_EQ(installer.ResourceInfos().count("base/code"), 1u);
    EXPECT_EQ(installer.ResourceGroupInfos().size(), 2u);
    EXPECT_TRUE(installer.ResourceGroupInfos()[1]->ResourcePaths().empty());
    EXPECT_FALSE(fs::exists(mini.App() / "base/data.dat"));

    // Scripts: the list names every script; each deciphers with the key of deployment.json.
    const std::vector<uint8_t> key = LoadKey(mini.App());
    const auto& code = bundles.at("base/code");
    EXPECT_EQ(std::string(code.at("Assets/LuaScripts/list.txt").begin(),
                          code.at("Assets/LuaScripts/list.txt").end()),
              "Assets/LuaScripts/Common/Main.lua.bytes\nAssets/LuaScripts/GameMain.lua.bytes\n");
    const std::vector<uint8_t> enciphered = code.at("Assets/LuaScripts/GameMain.lua.bytes");
    const std::vector<uint8_t> plain = ReadFile(mini.Source() / "lua/GameMain.lua");
    EXPECT_NE(enciphered, plain);
    EXPECT_EQ(Decipher(enciphered, key), plain);
    EXPECT_EQ(Decipher(code.at("Assets/LuaScripts/Common/Main.lua.bytes"), key),
              Bytes("function Update() end\n"));

    // Tables parse into their rawdata messages, keyed by id (a negative sint32 key included).
    rawdata::text_conf text;
    const std::vector<uint8_t>& textBytes = bundles.at("base/data").at("Assets/Tables/text_conf.bytes");
    ASSERT_TRUE(text.ParseFromArray(textBytes.data(), static_cast<int>(textBytes.size())));
    ASSERT_EQ(text.texts().size(), 2u);
    EXPECT_EQ(text.texts().at(-1).content(), "minus one");
    EXPECT_EQ(text.texts().at(1001).comment(), "c");
    EXPECT_EQ(text.texts().at(1001).id(), 1001);
    rawdata::text_basic_conf basic;
    const std::vector<uint8_t> basicBytes = ReadFile(mini.App() / "Resources/Tables/text_basic_conf.bytes");
    ASSERT_TRUE(basic.ParseFromArray(basicBytes.data(), static_cast<int>(basicBytes.size())));
    EXPECT_EQ(basic.text_basics().at(3).content(), "Update failed");

    // Built-in resources are copied as they are; the first scene gets the server addresses.
    EXPECT_EQ(ReadFile(mini.App() / "Resources/Language/ConfigData/LangBase.json"),
              ReadFile(mini.Source() / "builtin/Language/ConfigData/LangBase.json"));
    rapidjson::Document scene;
    scene.Parse(ReadText(mini.App() / "scenes/First.json").c_str());
    ASSERT_TRUE(scene.IsObject());
    const rapidjson::Value& entry = scene["objects"][0]["components"][0]["fields"];
    EXPECT_STREQ(entry["m_FirstServerUrl"].GetString(), "http://127.0.0.1:8080");
    EXPECT_STREQ(entry["m_GameServerUrl"].GetString(), "127.0.0.1");
    EXPECT_EQ(entry["m_GameServerPort"].GetInt(), 9000);
    const rapidjson::Value& roots =
        scene["objects"][0]["children"][0]["components"][0]["fields"]["m_UpdateServerRootUrls"];
    ASSERT_TRUE(roots.IsArray());
    ASSERT_EQ(roots.Size(), 1u);
    EXPECT_STREQ(roots[0].GetString(), "http://127.0.0.1:8080");

    // The version files of the launch: the platform folder is the version check's.
    rapidjson::Document version;
    version.Parse(ReadText(mini.Server() / "Android/version.json").c_str());
    ASSERT_TRUE(version.IsObject());
    EXPECT_STREQ(version["NewAppVersion"].GetString(), "2.3.4");
    EXPECT_STREQ(version["ForceUpgradeAppVersion"].GetString(), "2.0");
    EXPECT_STREQ(version["AppBundleVersion"].GetString(), "41");
    EXPECT_EQ(ReadText(mini.Server() / "Android/2.3.4/resourceupdateinfo.dat"),
              "5 " + std::to_string(result.remoteIndexSize) + " " + std::to_string(result.remoteIndexCrc32));

    // The settings: the source's and the URLs given.
    DataUtils::LoadDeploymentSettings(ReadText(mini.App() / "deployment.json"));
    EXPECT_EQ(DataUtils::AccessKey(), "abcdefghij");
    EXPECT_THAT(DataUtils::ServerUrls(), ElementsAre("http://127.0.0.1:8080"));
    DataUtils::ClearDeploymentSettings();
}

TEST(PackOutput, RepackingKeepsTheKeyAndEveryPublishedByte)
{
    MiniSource mini;
    const PackResult first = Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
    const auto server = Snapshot(mini.Server());
    const auto installer = ReadFile(mini.App() / "index.dat");
    const std::vector<uint8_t> key = LoadKey(mini.App());

    // Another server address changes the settings only.
    const PackResult second =
        Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server(), {"http://127.0.0.1:1"}));
    EXPECT_EQ(first.keySource, PackResult::KeySource::Generated);
    EXPECT_EQ(second.keySource, PackResult::KeySource::Kept);
    EXPECT_EQ(LoadKey(mini.App()), key);
    EXPECT_EQ(Snapshot(mini.Server()), server);
    EXPECT_EQ(ReadFile(mini.App() / "index.dat"), installer);
    EXPECT_EQ(second.remoteIndexCrc32, first.remoteIndexCrc32);
    // Without addresses the first scene is copied as it is.
    const PackResult third = Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
    EXPECT_EQ(ReadFile(mini.App() / "scenes/First.json"), ReadFile(mini.Source() / "scenes/First.json"));
    EXPECT_EQ(third.remoteIndexCrc32, first.remoteIndexCrc32);
    // No staging or old folders are left beside the outputs.
    EXPECT_THAT(Entries(mini.App().parent_path()), ElementsAre("app", "server"));

    // A key the source gives wins, and every script changes with it.
    mini.Edit("settings.json", "{", R"({ "ScriptKey": "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=" ,)");
    EXPECT_THROW(Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server())),
                 std::exception);  // 32 bytes
    mini.Edit("settings.json",
              "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg==");
    const PackResult given = Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
    EXPECT_EQ(given.keySource, PackResult::KeySource::Given);
    std::vector<uint8_t> expected(31);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        expected[i] = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(LoadKey(mini.App()), expected);
    EXPECT_NE(Snapshot(mini.Server()), server);
}

TEST(PackOutput, SampleDeploymentPacksAndReadsBack)
{
    KestrelTest::TempDir out("kestrel-pack-sample");
    const fs::path source = fs::path(KESTREL_SOURCE_DIR) / "samples/deployment";
    const PackResult result =
        Pack::Packer::Pack(Request(source, fs::path(out.Path()) / "app", fs::path(out.Path()) / "server",
                                   {"http://127.0.0.1:1"}, "127.0.0.1", 2));
    const auto bundles =
        CheckConsistent(result, fs::path(out.Path()) / "app", fs::path(out.Path()) / "server", "Bundles");

    // Two groups; some bundles ship in the app package, the rest only on the server.
    std::set<int32_t> groups;
    size_t installer = 0;
    for (const PackedResource& resource : result.resources)
    {
        groups.insert(resource.groupId);
        installer += resource.installer ? 1 : 0;
    }
    EXPECT_EQ(groups, (std::set<int32_t>{0, 1}));
    EXPECT_GT(installer, 0u);
    EXPECT_LT(installer, result.resources.size());

    // The host takes the deployment configuration as it is.
    EXPECT_NO_THROW(KTOV_Lumen::Slot::ClientConfig::LoadDeploymentConfiguration(
        ReadText(fs::path(out.Path()) / "app/deployment.json")));
    DataUtils::ClearDeploymentSettings();

    // The game's entry modules are in the script list and decipher to their sources.
    const std::vector<uint8_t> key = LoadKey(fs::path(out.Path()) / "app");
    const std::map<std::string, std::vector<uint8_t>>* scripts = nullptr;
    for (const auto& [path, assets] : bundles)
    {
        if (assets.count("Assets/LuaScripts/list.txt") != 0)
        {
            scripts = &assets;
        }
    }
    ASSERT_NE(scripts, nullptr);
    const std::vector<uint8_t>& list = scripts->at("Assets/LuaScripts/list.txt");
    EXPECT_THAT(std::string(list.begin(), list.end()),
                HasSubstr("Assets/LuaScripts/Common/Main.lua.bytes\n"));
    EXPECT_THAT(std::string(list.begin(), list.end()), HasSubstr("Assets/LuaScripts/GameMain.lua.bytes\n"));
    EXPECT_EQ(Decipher(scripts->at("Assets/LuaScripts/GameMain.lua.bytes"), key),
              ReadFile(source / "scripts/GameMain.lua"));

    // The language sheets are built-in JSON resources, each with its array.
    for (const char* sheet : {"LangBase", "LangCSText", "LangCSImg"})
    {
        rapidjson::Document json;
        json.Parse(ReadText(fs::path(out.Path()) / "app/Resources/Language/ConfigData" /
                            (std::string(sheet) + ".json"))
                       .c_str());
        ASSERT_TRUE(json.IsObject()) << sheet;
        EXPECT_TRUE(json[(std::string(sheet) + "_Default").c_str()].IsArray()) << sheet;
    }
    // The launch texts are in the built-in table.
    rawdata::text_basic_conf basic;
    const std::vector<uint8_t> basicBytes =
        ReadFile(fs::path(out.Path()) / "app/Resources/Tables/text_basic_conf.bytes");
    ASSERT_TRUE(basic.ParseFromArray(basicBytes.data(), static_cast<int>(basicBytes.size())));
    for (int id : {3, 6, 7, 8, 12, 13})
    {
        EXPECT_EQ(basic.text_basics().count(id), 1u) << id;
    }
    // The car ships as a mesh in an installer bundle: paint, glass and tyres, with normals.
    const std::vector<uint8_t>& carBytes = bundles.at("common/models").at("Assets/Models/Car.mesh");
    const auto car = Engine::MeshFormat::Read("Car", carBytes);
    EXPECT_EQ(car->subMeshCount(), 3);
    EXPECT_GT(car->triangles().size() / 3, 300u);
    EXPECT_EQ(car->normals().size(), static_cast<size_t>(car->vertexCount()));
    EXPECT_EQ(car->uv().size(), static_cast<size_t>(car->vertexCount()));
}

TEST(PackOutput, SchemasAssetIsADescriptorSetOfTheGameMessages)
{
    MiniSource mini;
    mini.Edit(
        "pack.json", R"({ "asset": "Assets/Notes/readme.txt", "file": "files/readme.txt" })",
        R"({ "asset": "Assets/Notes/readme.txt", "file": "files/readme.txt" }, { "asset": "Assets/Proto/All.bytes", "schemas": true })");
    const PackResult result = Pack::Packer::Pack(Request(mini.Source(), mini.App(), mini.Server()));
    const auto bundles = CheckConsistent(result, mini.App(), mini.Server(), "");
    const std::vector<uint8_t>& bytes = bundles.at("base/data").at("Assets/Proto/All.bytes");

    google::protobuf::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
    google::protobuf::DescriptorPool pool;
    std::vector<std::string> names;
    for (const auto& file : set.file())
    {
        ASSERT_NE(pool.BuildFile(file), nullptr) << file.name();  // imports come first
        names.push_back(file.name());
    }
    // The sixteen schema files, each once and after what it imports.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "rawdata/asset.proto", "rawdata/asset_conf.proto", "rawdata/text.proto",
                  "rawdata/text_conf.proto", "rawdata/text_basic.proto", "rawdata/text_basic_conf.proto",
                  "rawdata/text_card.proto", "rawdata/text_card_conf.proto", "rawdata/activity.proto",
                  "rawdata/activity_conf.proto", "rawdata/machine.proto", "rawdata/machine_conf.proto",
                  "netutils/ack.proto", "netutils/error.proto", "netutils/packet.proto",
                  "google/protobuf/timestamp.proto", "netutils/ping.proto"}));
    for (const char* table :
         {"asset_conf", "text_conf", "text_basic_conf", "text_card_conf", "activity_conf", "machine_conf"})
    {
        EXPECT_NE(pool.FindMessageTypeByName(std::string("rawdata.") + table), nullptr) << table;
    }
    EXPECT_NE(pool.FindMessageTypeByName("netutils.RawPacket"), nullptr);
    EXPECT_NE(pool.FindMessageTypeByName("netutils.Ping"), nullptr);
}

}  // namespace
}  // namespace PackTest
