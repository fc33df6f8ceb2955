// PackManifest: what a deployment source folder holds, read from its "pack.json".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace Pack
{

// "pack.json" at the root of the source folder; every path in it is relative to that folder:
//   { "platform": "Standalone",            running platform the content is for (Standalone, Android, iOS)
//     "bundleVersion": "1.0.0",            the server's NewAppVersion: names the update folders
//     "forceUpgradeAppVersion": "0.9.0",   apps at or below it must be updated from the store
//     "appBundleVersion": 1,               the version file's AppBundleVersion
//     "internalAssetVersion": 1,           the indexes' content version (above 0)
//     "settings": "deployment.json",       deployment settings (DataUtils keys; ScriptKey optional)
//     "firstScene": "scenes/Launch.json",  copied to the same path in the app package
//     "installerFolder": "Bundles",        app-package folder of the installer index and bundles
//     "resources": "builtin",              folder copied to the app package's "Resources"
//     "builtinTables": [ { "resource": "Tables/text_basic_conf", "source": "tables/text_basic_conf.json" } ],
//     "scripts": "scripts",                Lua sources: "Common/Main.lua" is module Common.Main
//     "groups": [ { "id": 0, "bundles": [
//         { "path": "common/scripts", "installer": true, "scripts": true },
//         { "path": "common/tables", "assets": [
//             { "asset": "Assets/Tables/text_conf.bytes", "table": "tables/text_conf.json" },
//             { "asset": "Assets/Proto/game.bytes", "schemas": true },
//             { "asset": "Assets/Config/a.json", "file": "assets/a.json", "dependencies": [ ... ] },
//             { "asset": "Assets/Models/Car.mesh", "mesh": "models/car.obj" } ] } ] } ]
//             }
// A bundle with "installer" ships inside the app package as well as on the update server. The
// bundle marked "scripts" holds every script and the script list. Parse checks the forms, the
// paths and the references between entries; FormatException names the member.
struct PackManifest
{
    static constexpr const char* kFileName = "pack.json";

    enum class AssetKind
    {
        File,     // the source file's bytes
        Table,    // a table source converted to its table file
        Schemas,  // the descriptor set of the game's schemas
        Mesh,     // a Wavefront OBJ source made into a mesh asset (ObjParser.h)
    };

    struct Asset
    {
        std::string path;  // asset path in the bundle and the indexes
        AssetKind kind = AssetKind::File;
        std::string source;  // source file (File, Table, Mesh)
        std::vector<std::string> dependencies;
    };

    struct Bundle
    {
        std::string path;  // resource path
        bool installer = false;
        bool scripts = false;
        std::vector<Asset> assets;
    };

    struct Group
    {
        int32_t id = 0;
        std::vector<Bundle> bundles;
    };

    struct BuiltinTable
    {
        std::string resource;  // resource path without extension
        std::string source;
    };

    std::string platform;
    std::string bundleVersion;
    std::string forceUpgradeAppVersion;
    int32_t appBundleVersion = 0;
    int32_t internalAssetVersion = 0;
    std::string settings;
    std::string firstScene;
    std::string installerFolder;  // empty: the app package folder itself
    std::string resources;        // empty: none
    std::vector<BuiltinTable> builtinTables;
    std::string scripts;  // empty: none
    std::vector<Group> groups;

    static PackManifest Parse(const rapidjson::Value& json, const std::string& origin);

    // The version-check folder of the platform, as the launch asks for it ("Unknown" off devices).
    std::string VersionFolder() const;

    // Dotted version of two to four components of digits.
    static bool IsVersion(const std::string& text);
    // A resource path that also works as a URL path: safe relative path of letters, digits,
    // "-", "_", "." and "/", and not one of the names the asset module keeps for its own files.
    static bool IsResourcePath(const std::string& path);
};

}  // namespace Pack
