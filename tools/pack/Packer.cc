// Packer: reads and checks the whole source, builds every file in memory, stages both folders,
// then puts them in place.
#include "pack/Packer.h"

#include <openssl/rand.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "kestrel/engine/assets/AssetBundleWriter.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/JsonFile.h"
#include "kestrel/engine/rendering/MeshFormat.h"
#include "kestrel/framework/asset/AssetIndexForInstaller.h"
#include "kestrel/framework/asset/AssetIndexForRemote.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/asset/Constant.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/framework/core/SafePath.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/Digest.h"
#include "kestrel/shell/Base64.h"
#include "kestrel/shell/LuaManager.h"
#include "pack/DescriptorSet.h"
#include "pack/ObjParser.h"
#include "pack/PackManifest.h"
#include "pack/ResourceFile.h"
#include "pack/SourceFolder.h"
#include "pack/StagedFolder.h"
#include "pack/TableConverter.h"

namespace Pack
{

namespace fs = std::filesystem;
namespace Asset = VEX::Kestrel::Core::Asset;
using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::IOException;
using VEX::Kestrel::Core::Algorithm::Crc32;

namespace
{

// Pack writes this file and PreviousKey reads it back on the next run, so both must use the same
// name or the kept key would be lost.
constexpr const char* kDeploymentFileName = "deployment.json";
constexpr const char* kResourcesFolder = "Resources";
// The first-scene components that hold the server addresses.
constexpr const char* kGameEntryType = "KTOV_Lumen.Slot.GameEntry";
constexpr const char* kAssetManagerType = "VEX.Kestrel.Engine.Asset.AssetManager";

// One asset held in memory until its bundle is written. The type stays TextAsset for scripts,
// tables, schemas and plain files; BuildBundles changes it for data assets and meshes.
struct BuiltAsset
{
    std::string path;
    Engine::AssetType type = Engine::AssetType::TextAsset;
    std::vector<uint8_t> bytes;
    std::vector<std::string> dependencies;
};

// A finished bundle, passed from BuildBundles to FillIndexes and Pack.
struct BuiltBundle
{
    // Borrowed from the PackManifest, which must outlive the bundle and keep its groups unchanged.
    const PackManifest::Bundle* source = nullptr;
    int32_t groupId = 0;
    std::vector<BuiltAsset> assets;
    // The complete file as delivered. The crc32 and hash below are taken over exactly these bytes,
    // so they must not change afterwards.
    std::vector<uint8_t> file;
    uint32_t crc32 = 0;
    std::string hash;
};

// Real paths as far as they exist, so links and "." cannot hide an overlap.
fs::path Normal(const fs::path& path)
{
    // weakly_canonical resolves the part that exists and only tidies the rest, so an output folder
    // that is still to be made works too. If it fails, the path is tidied by its text alone.
    std::error_code error;
    fs::path normal = fs::weakly_canonical(fs::absolute(path), error);
    if (error)
    {
        normal = fs::absolute(path).lexically_normal();
    }
    // A path with a trailing slash has an empty last name: "/srv/app/" becomes "/srv/app", so both
    // spellings compare as the same folder.
    if (normal.filename().empty())
    {
        normal = normal.parent_path();
    }
    return normal;
}

// Throws FormatException unless the three folders are given and lie apart from one another. Pack
// calls it before reading the source.
void CheckOutputs(const PackRequest& request)
{
    if (request.source.empty() || request.appOut.empty() || request.serverOut.empty())
    {
        throw FormatException(
            "The source, the app package folder and the update-server folder must all be given.");
    }
    const fs::path source = Normal(request.source);
    const fs::path app = Normal(request.appOut);
    const fs::path server = Normal(request.serverOut);
    for (const auto& [name, out] : {std::pair{"app package", app}, std::pair{"update-server", server}})
    {
        // Asking in both directions refuses equal, inner and enclosing folders. With the source
        // "/p/src", the outputs "/p/src/out" and "/p" are refused and "/p/app" passes.
        if (VEX::Kestrel::Core::SafePath::IsAtOrBelow(source, out) ||
            VEX::Kestrel::Core::SafePath::IsAtOrBelow(out, source))
        {
            throw FormatException(std::string("The ") + name +
                                  " folder must lie outside the source folder and not contain it.");
        }
    }
    // Each output is put in place as a whole folder, so one inside the other would be caught up in
    // the other's replacement.
    if (VEX::Kestrel::Core::SafePath::IsAtOrBelow(server, app) ||
        VEX::Kestrel::Core::SafePath::IsAtOrBelow(app, server))
    {
        throw FormatException(
            "The app package folder and the update-server folder must not lie in one another.");
    }
}

std::vector<uint8_t> RandomKey()
{
    // The vector starts as zeros, so the result of RAND_bytes has to be checked: only 1 means that
    // it was filled with random bytes.
    std::vector<uint8_t> key(DataUtils::kScriptKeyLength);
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
    {
        throw IOException("The secure random generator failed.");
    }
    return key;
}

// Gives nothing for a value that is no string, is no Base64 or has the wrong length, and leaves
// the reaction to the caller: Pack reports an error for the settings' key, while PreviousKey just
// has no key to offer.
std::optional<std::vector<uint8_t>> DecodeKey(const rapidjson::Value& member)
{
    if (!member.IsString())
    {
        return std::nullopt;
    }
    auto key =
        KTOV_Lumen::Slot::Base64::Decode(std::string_view(member.GetString(), member.GetStringLength()));
    // The length is checked after decoding. 31 bytes take 44 Base64 characters, but so do 32 or
    // 33, so the length of the text would not tell them apart.
    if (!key || key->size() != DataUtils::kScriptKeyLength)
    {
        return std::nullopt;
    }
    return key;
}

// The key of an app package this pipeline wrote before at the same place, if any.
std::optional<std::vector<uint8_t>> PreviousKey(const fs::path& appOut)
{
    // Without the marker file the folder does not count as earlier output, and a deployment.json
    // in it is ignored. The error_code form turns a failed lookup into "no key" instead of an
    // exception.
    std::error_code error;
    if (!fs::exists(appOut / StagedFolder::kMarkerFileName, error))
    {
        return std::nullopt;
    }
    try
    {
        rapidjson::Document previous;
        const std::string path = (appOut / kDeploymentFileName).string();
        Engine::JsonFile::Parse(previous, Engine::JsonFile::ReadText(path, SourceFolder::kMaxJsonBytes),
                                SourceFolder::kMaxJsonBytes, path);
        if (previous.IsObject())
        {
            // A missing or unusable "ScriptKey" ends like a missing package: no key is returned
            // and Pack generates one.
            if (auto it = previous.FindMember("ScriptKey"); it != previous.MemberEnd())
            {
                return DecodeKey(it->value);
            }
        }
    }
    catch (const Engine::EngineException&)
    {
        // An unreadable earlier package gives no key; a new one is made.
    }
    return std::nullopt;
}

// Serialises either index and compresses it. The size and CRC-32 that Pack publishes are those of
// this compressed result, not of the plain index.
std::vector<uint8_t> IndexBytes(const Asset::AssetIndexBase& index)
{
    VEX::Kestrel::Core::MemoryStream stream;
    Asset::BinaryWriter writer(stream);
    index.ToBinary(writer);
    return VEX::Kestrel::Core::Asset::Gzip::Compress(stream.ToArray());
}

// Two-space indented text with a closing newline. The explicit buffer size keeps the text whole
// even if it holds a zero byte.
std::string ToJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

// Data assets (".asset") are the engine's JSON form {"type": ..., "fields": {...}}; everything
// else is a text asset.
bool IsDataAsset(const std::string& assetPath)
{
    // The ending is case-sensitive, and BuildBundles passes the path inside the bundle, not the
    // name of the source file. A source "x.asset" packed under another ending is therefore a plain
    // text asset.
    return assetPath.ends_with(".asset");
}

// Checks the shape only, not whether the type is registered. {"type": "A"} passes because "fields"
// is optional; {"type": "A", "fields": []} fails.
void CheckDataAsset(const SourceFolder& source, const std::string& file, const std::string& where)
{
    rapidjson::Document json;
    source.ReadJson(json, file, where);
    // IsObject has to come first, because RapidJSON allows member lookups on objects only.
    if (!json.IsObject() || !json.HasMember("type") || !json["type"].IsString() ||
        (json.HasMember("fields") && !json["fields"].IsObject()))
    {
        throw FormatException(
            where + ": '" + file +
            "' is not a data asset ({\"type\": \"<registered type>\", \"fields\": {...}}).");
    }
}

// Returns the enciphered scripts in the order of ListFiles, followed by one list asset that names
// them. BuildBundles relies on there being exactly one extra entry.
std::vector<BuiltAsset> BuildScripts(const SourceFolder& source, const std::string& folder,
                                     const std::vector<uint8_t>& key)
{
    const std::vector<std::string> files = source.ListFiles(folder, "scripts");
    std::vector<BuiltAsset> assets;
    std::string list;
    for (const std::string& file : files)
    {
        // "ui/Main.lua" gives "ui/Main". A bare ".lua" or another ending gives an empty name,
        // which is refused below.
        const std::string module =
            file.size() > 4 && file.ends_with(".lua") ? file.substr(0, file.size() - 4) : "";
        // Lua module names use dots as separators, so a dot within the name would be ambiguous:
        // "ui/Main.v2.lua" gives "ui/Main.v2" and is refused. A dot in a folder name is refused as
        // well.
        if (module.empty() || module.find('.') != std::string::npos)
        {
            throw FormatException(
                "scripts: '" + folder + "/" + file +
                "' is not a Lua script a module name can reach (a file \"Name.lua\" without "
                "further dots).");
        }
        BuiltAsset asset;
        // The rename suffix is added after the full file name, so ".lua" stays part of the asset
        // path.
        asset.path = std::string(LuaManager::LuaScriptsFolder) + "/" + file + LuaManager::LuaFileRenameSuffix;
        asset.bytes = source.ReadBytes(folder + "/" + file, "scripts");
        // Enciphers the bytes in place before the bundle is built, so the bundle's CRC depends on
        // the key. A different key gives the script bundle a different file name on the server
        // even when no script has changed.
        LuaManager::ApplyScriptKey(asset.bytes, key);
        // One full asset path per line, each ended by a newline, including the last.
        list += asset.path + "\n";
        assets.push_back(std::move(asset));
    }
    // This must come before the list asset is added, or the result would not be empty even without
    // scripts.
    if (assets.empty())
    {
        throw FormatException("scripts: the folder '" + folder + "' holds no Lua scripts.");
    }
    // The list asset does not pass through ApplyScriptKey; its text is stored in the clear.
    BuiltAsset listAsset;
    listAsset.path = std::string(LuaManager::LuaScriptsFolder) + "/" + LuaManager::LuaFileListFileName;
    listAsset.bytes.assign(list.begin(), list.end());
    assets.push_back(std::move(listAsset));
    return assets;
}

// Builds the bundles in manifest order and throws at the first bad asset. scriptCount is set only
// when a bundle takes the scripts, so the caller has to initialise it.
std::vector<BuiltBundle> BuildBundles(const SourceFolder& source, const PackManifest& manifest,
                                      const std::vector<uint8_t>& key, size_t& scriptCount)
{
    std::vector<BuiltBundle> bundles;
    // Shared by all bundles, because FillIndexes maps an asset path to a single bundle.
    std::set<std::string> assetPaths;
    for (const PackManifest::Group& group : manifest.groups)
    {
        for (const PackManifest::Bundle& bundleSource : group.bundles)
        {
            BuiltBundle bundle;
            bundle.source = &bundleSource;
            bundle.groupId = group.id;
            const std::string where = "bundle '" + bundleSource.path + "'";
            for (const PackManifest::Asset& assetSource : bundleSource.assets)
            {
                BuiltAsset asset;
                asset.path = assetSource.path;
                asset.dependencies = assetSource.dependencies;
                switch (assetSource.kind)
                {
                    case PackManifest::AssetKind::File:
                        // The source bytes are packed unchanged. For a data asset the file is also
                        // parsed, but only to check it; the parsed form is dropped.
                        asset.bytes = source.ReadBytes(assetSource.source, where);
                        if (IsDataAsset(asset.path))
                        {
                            CheckDataAsset(source, assetSource.source, where);
                            asset.type = Engine::AssetType::ScriptableObject;
                        }
                        break;
                    case PackManifest::AssetKind::Table:
                    {
                        rapidjson::Document json;
                        source.ReadJson(json, assetSource.source, where);
                        // The JSON table is stored in its converted form. The source name is
                        // passed along as well as the data.
                        asset.bytes = TableConverter::Convert(json, assetSource.source).bytes;
                        break;
                    }
                    case PackManifest::AssetKind::Schemas:
                        // The schemas come from DescriptorSet and not from the source folder, so
                        // this kind reads no file.
                        asset.bytes = DescriptorSet::GameSchemas();
                        break;
                    case PackManifest::AssetKind::Mesh:
                        asset.type = Engine::AssetType::Mesh;
                        // The OBJ text is parsed and written in the engine's mesh format. The
                        // parsed mesh lives until the end of this statement, long enough for
                        // Write.
                        asset.bytes = Engine::MeshFormat::Write(
                            *ObjParser::Parse(source.ReadText(assetSource.source, where), assetSource.source,
                                              assetSource.path));
                        break;
                }
                bundle.assets.push_back(std::move(asset));
            }
            if (bundleSource.scripts)
            {
                // The whole script folder goes into this bundle. A second bundle with the flag
                // would bring the same asset paths and be refused as a duplicate below.
                std::vector<BuiltAsset> scripts = BuildScripts(source, manifest.scripts, key);
                // Leaves out the list asset: 12 scripts come back as 13 assets and count as 12.
                scriptCount = scripts.size() - 1;
                for (BuiltAsset& script : scripts)
                {
                    bundle.assets.push_back(std::move(script));
                }
            }
            Engine::AssetBundleWriter writer;
            for (const BuiltAsset& asset : bundle.assets)
            {
                // Runs once files and scripts are together, so a script path that collides with a
                // listed asset is found too.
                if (!assetPaths.insert(asset.path).second)
                {
                    throw FormatException(where + ": the asset path '" + asset.path + "' is used twice.");
                }
                try
                {
                    // Engine errors are turned into FormatException with the bundle's name, the
                    // type Packer.h promises for bad source content.
                    writer.Add(asset.path, asset.type, asset.bytes);
                }
                catch (const Engine::EngineException& e)
                {
                    throw FormatException(where + ": " + e.what());
                }
            }
            // The checksums below cover the file made by ResourceFile::Make, not the bare output
            // of the writer, since this is what gets delivered.
            bundle.file = ResourceFile::Make(writer.Build());
            bundle.crc32 = Crc32::Sum(std::span<const uint8_t>(bundle.file));
            const auto digest = KTOV_Lumen::Slot::Digest::Sha256(bundle.file);
            bundle.hash = KTOV_Lumen::Slot::Digest::Hex(digest, false);
            bundles.push_back(std::move(bundle));
        }
    }
    return bundles;
}

// The two views of one build: remote lists every bundle, installer only those shipped in the app
// package.
struct Indexes
{
    Asset::AssetIndexForRemote remote;
    Asset::AssetIndexForInstaller installer;
};

// Maps assets to their bundles, derives the dependencies between bundles from that, then fills
// both indexes in one loop. It needs finished bundles, because it copies their CRC, size and hash.
void FillIndexes(const PackManifest& manifest, const std::vector<BuiltBundle>& bundles, Indexes& indexes)
{
    std::map<std::string, const BuiltBundle*> bundleOfAsset;
    for (const BuiltBundle& bundle : bundles)
    {
        for (const BuiltAsset& asset : bundle.assets)
        {
            // No entry is overwritten here, because BuildBundles has already refused duplicate
            // paths. The pointers stay valid as long as the bundles vector is not changed.
            bundleOfAsset[asset.path] = &bundle;
        }
    }
    // Resource dependencies follow from the assets': the file stores who depends on a bundle.
    std::map<std::string, std::set<std::string>> dependingOn;
    // If an asset of bundle A needs an asset of bundle B, dependingOn["B"] gains "A". The set
    // keeps A once, however many of its assets need B.
    for (const BuiltBundle& bundle : bundles)
    {
        for (const BuiltAsset& asset : bundle.assets)
        {
            for (const std::string& dependency : asset.dependencies)
            {
                // Every dependency must name a packed asset; at() throws std::out_of_range for an
                // unknown path, where operator[] would insert a null pointer.
                const BuiltBundle* holder = bundleOfAsset.at(dependency);
                // Dependencies inside one bundle are skipped, or the bundle would be listed as
                // depending on itself.
                if (holder == &bundle)
                {
                    continue;
                }
                // A bundle in the app package may only need bundles that are there too. The other
                // direction is fine: a server-only bundle may need an installer bundle.
                if (bundle.source->installer && !holder->source->installer)
                {
                    throw FormatException("The installer bundle '" + bundle.source->path + "' needs '" +
                                          dependency + "' of '" + holder->source->path +
                                          "', which the app package lacks.");
                }
                dependingOn[holder->source->path].insert(bundle.source->path);
            }
        }
    }

    // Both indexes are filled through their common base class. The casts give the braced list a
    // single element type.
    for (Asset::AssetIndexAugmented* index : {static_cast<Asset::AssetIndexAugmented*>(&indexes.remote),
                                              static_cast<Asset::AssetIndexAugmented*>(&indexes.installer)})
    {
        // The address tells which index this pass fills, and so whether bundles outside the app
        // package are left out.
        const bool installerOnly = index == &indexes.installer;
        index->SetPlatform(manifest.platform);
        index->SetBundleVersion(manifest.bundleVersion);
        index->SetInternalAssetVersion(manifest.internalAssetVersion);
        for (const PackManifest::Group& group : manifest.groups)
        {
            auto groupInfo = std::make_shared<Asset::ResourceGroupInfo>();
            groupInfo->SetGroupId(group.id);
            // The group is added before its bundles are filtered, so the installer index also
            // keeps groups that have no installer bundle.
            index->ResourceGroupInfos().push_back(groupInfo);
            for (const BuiltBundle& bundle : bundles)
            {
                if (bundle.groupId != group.id || (installerOnly && !bundle.source->installer))
                {
                    continue;
                }
                // The indexes use the plain path. The CRC suffix of the server's file name is
                // added only in Pack, from the same crc32 value that is stored here.
                const std::string& path = bundle.source->path;
                groupInfo->ResourcePaths().insert(path);

                auto resource = std::make_shared<Asset::ResourceInfo>();
                resource->Path = path;
                resource->Crc32 = bundle.crc32;
                resource->Size = static_cast<int64_t>(bundle.file.size());
                resource->Hash = bundle.hash;
                index->ResourceInfos().emplace(path, resource);

                auto basic = std::make_shared<Asset::ResourceBasicInfo>();
                basic->Path = path;
                basic->GroupId = group.id;
                // A bundle that no other bundle needs has no entry in dependingOn, and its set
                // stays empty.
                if (auto it = dependingOn.find(path); it != dependingOn.end())
                {
                    for (const std::string& depending : it->second)
                    {
                        basic->DependingResourcePaths().insert(depending);
                    }
                }
                index->ResourceBasicInfos().emplace(path, basic);

                for (const BuiltAsset& asset : bundle.assets)
                {
                    auto info = std::make_shared<Asset::AssetInfo>();
                    info->SetPath(asset.path);
                    info->SetResourcePath(path);
                    // The asset's own dependencies are stored in full, including those within the
                    // same bundle that were skipped for resources.
                    for (const std::string& dependency : asset.dependencies)
                    {
                        info->DependencyAssetPaths().insert(dependency);
                    }
                    index->AssetInfos().emplace(asset.path, info);
                }
            }
        }
    }
}

void CopyResources(const SourceFolder& source, const std::string& folder, StagedFolder& app)
{
    for (const std::string& file : source.ListFiles(folder, "resources"))
    {
        const std::string relative = folder + "/" + file;
        if (file.ends_with(".json"))
        {
            // A built-in JSON resource (a language sheet, say) that does not parse would only
            // fail on the device.
            rapidjson::Document json;
            source.ReadJson(json, relative, "resources");
        }
        // The bytes are copied as they are, even for JSON that was parsed above. The source
        // folder's name is replaced: "lang/en.json" of the folder "res" becomes
        // "Resources/lang/en.json".
        app.Write(std::string(kResourcesFolder) + "/" + file, source.ReadBytes(relative, "resources"));
    }
}

std::string DeploymentJson(const rapidjson::Value& settings, const std::vector<uint8_t>& key,
                           const PackRequest& request)
{
    rapidjson::Document out;
    // A deep copy into this document's own allocator, so the caller's settings stay as they were
    // read.
    out.CopyFrom(settings, out.GetAllocator());
    auto& a = out.GetAllocator();
    // Removes before adding, because AddMember does not look for an existing name and would leave
    // two members. StringRef does not copy the name, so pass only string literals.
    auto set = [&](const char* name, rapidjson::Value value)
    {
        out.RemoveMember(name);
        out.AddMember(rapidjson::StringRef(name), value, a);
    };
    const std::string keyText = KTOV_Lumen::Slot::Base64::Encode(key);
    set("ScriptKey", rapidjson::Value(keyText.c_str(), static_cast<rapidjson::SizeType>(keyText.size()), a));
    // URLs of the request replace the "ServerUrls" of the settings. Without them, whatever the
    // settings hold stays.
    if (!request.serverUrls.empty())
    {
        rapidjson::Value urls(rapidjson::kArrayType);
        for (const std::string& url : request.serverUrls)
        {
            urls.PushBack(rapidjson::Value(url.c_str(), static_cast<rapidjson::SizeType>(url.size()), a), a);
        }
        set("ServerUrls", std::move(urls));
    }
    const std::string text = ToJson(out);
    // The system's own reader decides whether the settings are usable.
    try
    {
        // Checks exactly the text that will be written. The loaded settings remain in DataUtils
        // after the call, so they are cleared on success and on failure alike.
        DataUtils::LoadDeploymentSettings(text);
    }
    catch (const std::exception& e)
    {
        DataUtils::ClearDeploymentSettings();
        throw FormatException(std::string("settings: ") + e.what());
    }
    DataUtils::ClearDeploymentSettings();
    return text;
}

// The first scene with the server addresses of the request put into the fields that hold them:
// GameEntry's first server URL and game server, the asset manager's update-server roots.
std::string SceneWithServers(rapidjson::Document& scene, const PackRequest& request,
                             const std::string& origin)
{
    // Changes the parsed scene in place; new values must come from its allocator to live as long
    // as the document.
    auto& a = scene.GetAllocator();
    int entries = 0;
    int assetManagers = 0;
    auto text = [&a](const std::string& value)
    { return rapidjson::Value(value.c_str(), static_cast<rapidjson::SizeType>(value.size()), a); };
    // Sets one member of a component's "fields", making that object if it is missing and replacing
    // an old value. The name must be a string literal, since it is not copied.
    auto setField = [&a](rapidjson::Value& component, const char* name, rapidjson::Value value)
    {
        if (!component.HasMember("fields"))
        {
            component.AddMember("fields", rapidjson::Value(rapidjson::kObjectType), a);
        }
        // Looked up only after the possible AddMember, which may move the component's members in
        // memory.
        rapidjson::Value& fields = component["fields"];
        if (!fields.IsObject())
        {
            throw FormatException("firstScene: a component's \"fields\" must be an object.");
        }
        fields.RemoveMember(name);
        fields.AddMember(rapidjson::StringRef(name), value, a);
    };
    // Object lists still to be visited, used instead of recursion. The pointers stay valid because
    // only members of components are added or removed, while the lists and the objects holding
    // them keep their place.
    std::vector<rapidjson::Value*> pending;
    if (scene.IsObject() && scene.HasMember("objects") && scene["objects"].IsArray())
    {
        pending.push_back(&scene["objects"]);
    }
    while (!pending.empty())
    {
        rapidjson::Value* list = pending.back();
        pending.pop_back();
        // The visiting order does not matter: every matching component receives the same values.
        for (rapidjson::Value& object : list->GetArray())
        {
            if (!object.IsObject())
            {
                continue;
            }
            if (object.HasMember("children") && object["children"].IsArray())
            {
                pending.push_back(&object["children"]);
            }
            if (!object.HasMember("components") || !object["components"].IsArray())
            {
                continue;
            }
            for (rapidjson::Value& component : object["components"].GetArray())
            {
                if (!component.IsObject() || !component.HasMember("type") || !component["type"].IsString())
                {
                    continue;
                }
                const std::string type = component["type"].GetString();
                if (type == kGameEntryType)
                {
                    ++entries;
                    // URLs and game server are independent: the fields of an address that was not
                    // given keep what the scene holds.
                    if (!request.serverUrls.empty())
                    {
                        setField(component, "m_FirstServerUrl", text(request.serverUrls.front()));
                    }
                    // Host and port are written together. Pack has already refused a host without
                    // a usable port, so the port here is from 1 to 65535.
                    if (!request.gameServerHost.empty())
                    {
                        setField(component, "m_GameServerUrl", text(request.gameServerHost));
                        setField(component, "m_GameServerPort", rapidjson::Value(request.gameServerPort));
                    }
                }
                else if (type == kAssetManagerType && !request.serverUrls.empty())
                {
                    // Counted only when there are URLs to write, which is why the check at the end
                    // also asks for URLs.
                    ++assetManagers;
                    rapidjson::Value urls(rapidjson::kArrayType);
                    for (const std::string& url : request.serverUrls)
                    {
                        urls.PushBack(text(url), a);
                    }
                    setField(component, "m_UpdateServerRootUrls", std::move(urls));
                }
            }
        }
    }
    // A GameEntry is always needed here, since Pack calls this only with a URL or a game server,
    // and both go into that component.
    if (entries == 0)
    {
        throw FormatException("firstScene: '" + origin + "' has no " + kGameEntryType +
                              " to take the server addresses.");
    }
    // With only a game server given, a scene without an asset manager is accepted.
    if (!request.serverUrls.empty() && assetManagers == 0)
    {
        throw FormatException("firstScene: '" + origin + "' has no " + kAssetManagerType +
                              " to take the update-server URLs.");
    }
    return ToJson(scene);
}

// All three values are JSON strings, the numeric AppBundleVersion included. They are copied into
// the document's allocator, so they do not depend on the local string.
std::string VersionJson(const PackManifest& manifest)
{
    rapidjson::Document out(rapidjson::kObjectType);
    auto& a = out.GetAllocator();
    const std::string appBundleVersion = std::to_string(manifest.appBundleVersion);
    out.AddMember("NewAppVersion", rapidjson::Value(manifest.bundleVersion.c_str(), a), a);
    out.AddMember("ForceUpgradeAppVersion", rapidjson::Value(manifest.forceUpgradeAppVersion.c_str(), a), a);
    out.AddMember("AppBundleVersion", rapidjson::Value(appBundleVersion.c_str(), a), a);
    return ToJson(out);
}

// Avoids a leading slash when the folder is empty: "" and "index.dat" give "index.dat", while
// "data" and "index.dat" give "data/index.dat".
std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

// The order matters: the key is settled before the bundles, the bundles before the indexes, and
// the indexes before the files named after their CRC. Both folders are committed last.
PackResult Packer::Pack(const PackRequest& request)
{
    CheckOutputs(request);
    // Port 0 means "not given" and is accepted only without a host. A port outside 0 to 65535 is
    // refused even when no host is given.
    if (request.gameServerPort < 0 || request.gameServerPort > 65535 ||
        (!request.gameServerHost.empty() && request.gameServerPort == 0))
    {
        throw FormatException("The game server needs a port from 1 to 65535.");
    }
    const SourceFolder source(request.source);
    rapidjson::Document manifestJson;
    source.ReadJson(manifestJson, PackManifest::kFileName, PackManifest::kFileName);
    const PackManifest manifest = PackManifest::Parse(manifestJson, PackManifest::kFileName);

    rapidjson::Document settings;
    source.ReadJson(settings, manifest.settings, "settings");
    if (!settings.IsObject())
    {
        throw FormatException("settings: '" + manifest.settings + "' must be a JSON object.");
    }

    PackResult result;
    std::vector<uint8_t> key;
    // The key comes from the settings first, then from the earlier app package, and only then from
    // the random generator. A faulty key in the settings is an error and does not fall through to
    // the others, as that would silently change the key.
    if (auto it = settings.FindMember("ScriptKey"); it != settings.MemberEnd())
    {
        auto given = DecodeKey(it->value);
        if (!given)
        {
            // The value itself is a secret: the message names the member only.
            throw FormatException("settings: \"ScriptKey\" must be the Base64 text of 31 bytes.");
        }
        key = std::move(*given);
        result.keySource = PackResult::KeySource::Given;
    }
    else if (auto previous = PreviousKey(Normal(request.appOut)))
    {
        key = std::move(*previous);
        result.keySource = PackResult::KeySource::Kept;
    }
    else
    {
        key = RandomKey();
        result.keySource = PackResult::KeySource::Generated;
    }

    const std::vector<BuiltBundle> bundles = BuildBundles(source, manifest, key, result.scripts);
    Indexes indexes;
    FillIndexes(manifest, bundles, indexes);
    const std::vector<uint8_t> remoteIndex = IndexBytes(indexes.remote);
    const std::vector<uint8_t> installerIndex = IndexBytes(indexes.installer);
    // Taken over the compressed index, then used both in its file name and in
    // resourceupdateinfo.dat, which have to agree.
    result.remoteIndexCrc32 = Crc32::Sum(std::span<const uint8_t>(remoteIndex));
    result.remoteIndexSize = static_cast<int64_t>(remoteIndex.size());
    result.remoteFolder = manifest.platform + "/" + manifest.bundleVersion;

    StagedFolder app(Normal(request.appOut));
    StagedFolder server(Normal(request.serverOut));
    // Both folders are checked before the first write, so a refusal of the server folder comes
    // before any app file is staged.
    app.CheckReplaceable();
    server.CheckReplaceable();

    app.Write(kDeploymentFileName, DeploymentJson(settings, key, request));
    app.Write(Join(manifest.installerFolder, Asset::Constant::IndexFileName), installerIndex);
    if (!manifest.resources.empty())
    {
        CopyResources(source, manifest.resources, app);
    }
    for (const PackManifest::BuiltinTable& table : manifest.builtinTables)
    {
        rapidjson::Document json;
        source.ReadJson(json, table.source, "builtinTables");
        // The resource name gets a second ending in the package: "tables/item" becomes
        // "Resources/tables/item.bytes".
        app.Write(std::string(kResourcesFolder) + "/" + table.resource + ".bytes",
                  TableConverter::Convert(json, table.source).bytes);
    }
    {
        rapidjson::Document scene;
        // Parsed even when no address is given, so that a scene with broken JSON stops the run
        // here.
        source.ReadJson(scene, manifest.firstScene, "firstScene");
        if (request.serverUrls.empty() && request.gameServerHost.empty())
        {
            // Without addresses the original bytes are kept, with their formatting; the other
            // branch writes the scene anew through ToJson.
            app.Write(manifest.firstScene, source.ReadBytes(manifest.firstScene, "firstScene"));
        }
        else
        {
            app.Write(manifest.firstScene, SceneWithServers(scene, request, manifest.firstScene));
        }
    }

    const std::string versionFolder = manifest.VersionFolder();
    server.Write(versionFolder + "/version.json", VersionJson(manifest));
    // Three decimal numbers separated by spaces. Internal version 7, an index of 2048 bytes and
    // the CRC 305419896 give "7 2048 305419896", and the index file is then named
    // "index_305419896" plus the extension.
    server.Write(versionFolder + "/" + manifest.bundleVersion + "/resourceupdateinfo.dat",
                 std::to_string(manifest.internalAssetVersion) + " " +
                     std::to_string(result.remoteIndexSize) + " " + std::to_string(result.remoteIndexCrc32));
    server.Write(result.remoteFolder + "/index_" + std::to_string(result.remoteIndexCrc32) +
                     Asset::Constant::ResourceFileExtension,
                 remoteIndex);

    for (const BuiltBundle& bundle : bundles)
    {
        const std::string& path = bundle.source->path;
        // The CRC in the name gives changed content a new file name. The app package's copy below
        // has the same bytes but no CRC in its name.
        server.Write(result.remoteFolder + "/" + path + "_" + std::to_string(bundle.crc32) +
                         Asset::Constant::ResourceFileExtension,
                     bundle.file);
        if (bundle.source->installer)
        {
            app.Write(Join(manifest.installerFolder, path + Asset::Constant::ResourceFileExtension),
                      bundle.file);
        }
        result.resources.push_back({path, bundle.groupId, bundle.source->installer, bundle.crc32,
                                    static_cast<int64_t>(bundle.file.size())});
    }

    // The totals are read while the files are staged, which leaves the commit as the last step
    // that can fail.
    result.appFiles = app.Files().size();
    result.appBytes = app.Bytes();
    result.serverFiles = server.Files().size();
    result.serverBytes = server.Bytes();
    // Both folders go in one call, so that the app package and the server files it matches are put
    // in place together.
    StagedFolder::CommitAll({&app, &server});
    return result;
}

}  // namespace Pack
