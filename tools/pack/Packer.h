// Packer: turns a deployment source folder into an app package folder and an update-server folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Pack
{

// What to pack and where. The server addresses, when given, are written into the first scene
// (GameEntry m_FirstServerUrl: the first URL; the asset manager's m_UpdateServerRootUrls: all;
// GameEntry m_GameServerUrl and m_GameServerPort: the game server) and the URLs also into the
// app package's "deployment.json" as "ServerUrls" (the game server's HTTP endpoints live on the
// same server); they are often known only once a server runs.
struct PackRequest
{
    std::filesystem::path source;
    std::filesystem::path appOut;
    std::filesystem::path serverOut;
    std::vector<std::string> serverUrls;
    std::string gameServerHost;  // empty: not written
    int gameServerPort = 0;
};

struct PackedResource
{
    std::string path;
    int32_t groupId = 0;
    bool installer = false;
    uint32_t crc32 = 0;
    int64_t size = 0;
};

struct PackResult
{
    enum class KeySource
    {
        Given,      // the source's settings name it
        Kept,       // the app package written before holds it, so published bundles stay the same
        Generated,  // made by the secure generator
    };

    std::vector<PackedResource> resources;
    std::string remoteFolder;  // "Standalone/1.0.0", under the server folder
    uint32_t remoteIndexCrc32 = 0;
    int64_t remoteIndexSize = 0;
    size_t scripts = 0;
    KeySource keySource = KeySource::Generated;
    size_t appFiles = 0;
    uint64_t appBytes = 0;
    size_t serverFiles = 0;
    uint64_t serverBytes = 0;
};

// App package folder (the host's built-in files folder):
//   deployment.json                  the source's settings, "ScriptKey" (Base64 of 31 bytes) and
//                                    "ServerUrls" when given
//   <installerFolder>/index.dat      installer index ("CRI"), gzip-compressed
//   <installerFolder>/<path>.dat     the installer bundles (same bytes as on the server)
//   Resources/...                    built-in resources and built-in tables ("<resource>.bytes")
//   <firstScene>                     the first scene (with the server addresses when given)
// Update-server folder (the root URL serves it; the update path format is "{0}/"):
//   <VersionFolder>/version.json                       NewAppVersion, ForceUpgradeAppVersion,
//   AppBundleVersion <VersionFolder>/<bundleVersion>/resourceupdateinfo.dat  "<internal version> <index size>
//   <index CRC-32>" <platform>/<bundleVersion>/index_<crc>.dat          remote index ("RRI"), gzip-compressed
//   <platform>/<bundleVersion>/<path>_<crc>.dat         every bundle
// CRCs are unsigned decimal CRC-32 of the whole file. Scripts are enciphered with the deployment's
// script key; the key is never printed or logged. Nothing is written unless everything could be
// made: both folders are staged in full and then put in place.
class Packer
{
public:
    Packer() = delete;

    // FormatException for bad source content, IOException for files that cannot be read or
    // written, each naming the file; the output folders are then unchanged.
    static PackResult Pack(const PackRequest& request);
};

}  // namespace Pack
