// PackTestSupport: files for the mini source; index reading through Gzip and BinaryReader.
#include "PackTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/core/MemoryStream.h"

namespace PackTest
{

namespace fs = std::filesystem;

// Builds a request from the values a test cares about. With the header's defaults there are no
// server addresses, an empty host and port 0; request fields not set here keep what PackRequest's
// own construction gives them.
Pack::PackRequest Request(fs::path source, fs::path app, fs::path server, std::vector<std::string> serverUrls,
                          std::string gameServerHost, int gameServerPort)
{
    Pack::PackRequest request;
    request.source = std::move(source);
    request.appOut = std::move(app);
    request.serverOut = std::move(server);
    request.serverUrls = std::move(serverUrls);
    request.gameServerHost = std::move(gameServerHost);
    request.gameServerPort = gameServerPort;
    return request;
}

// Reads a whole file unchanged. An empty file gives an empty vector, while one that cannot be
// opened throws, so the two cannot be confused.
std::vector<uint8_t> ReadFile(const fs::path& path)
{
    // Binary mode prevents line ending translation on platforms that do it, which would alter
    // packed data.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("cannot read " + path.string());
    }
    // istreambuf_iterator takes the raw characters; istream_iterator would skip bytes that look
    // like white space.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the bytes as they are, with no encoding check, and throws like ReadFile when the file
// cannot be opened.
std::string ReadText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Runs in three steps: load the compressed bytes, unpack them into a second stream, and let the
// index read itself from that stream.
void ReadIndex(const fs::path& path, VEX::Kestrel::Core::Asset::AssetIndexBase& index)
{
    const std::vector<uint8_t> packed = ReadFile(path);
    VEX::Kestrel::Core::MemoryStream input{std::span<const uint8_t>(packed)};
    VEX::Kestrel::Core::MemoryStream plain;
    VEX::Kestrel::Core::Asset::Gzip::Decompress(input, plain, 64 << 20);
    // Unpacking leaves the stream positioned after the data it wrote. Without the rewind the
    // reader would start at the end and find nothing.
    plain.Seek(0, VEX::Kestrel::Core::SeekOrigin::Begin);
    VEX::Kestrel::Core::Asset::BinaryReader reader(plain);
    index.FromBinary(reader);
}

// The result is sorted and holds contents, so two snapshots can be compared with ==. Folders are
// not recorded, so an empty subfolder makes no difference.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Snapshot(const fs::path& folder)
{
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // The recursive iterator throws on a missing folder. Returning an empty list makes a missing
    // folder look like an empty one, so tests that care about the difference use fs::exists.
    if (!fs::exists(folder))
    {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
        {
            // Paths are relative with forward slashes, so out/app/base/code.dat under out/app
            // becomes base/code.dat on every platform.
            files.emplace_back(entry.path().lexically_relative(folder).generic_string(),
                               ReadFile(entry.path()));
        }
    }
    // Directory iteration has no guaranteed order.
    std::sort(files.begin(), files.end());
    return files;
}

// Lists files and folders alike. Unlike Snapshot it throws when the folder is missing.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Tests search this text with Edit, so its spacing matters. "Assets/Notes/readme.txt" followed by
// a space and a bracket occurs once, in the dependency list, which lets a test change the
// dependency and leave the asset itself alone. That dependency also crosses bundles, from
// extra/pack to base/data.
const char* MiniSource::kManifest = R"({
  "platform": "Android",
  "bundleVersion": "2.3.4",
  "forceUpgradeAppVersion": "2.0",
  "appBundleVersion": 41,
  "internalAssetVersion": 5,
  "settings": "settings.json",
  "firstScene": "scenes/First.json",
  "resources": "builtin",
  "builtinTables": [ { "resource": "Tables/text_basic_conf", "source": "tables/basic.json" } ],
  "scripts": "lua",
  "groups": [
    { "id": 0, "bundles": [
      { "path": "base/code", "installer": true, "scripts": true },
      { "path": "base/data", "assets": [
        { "asset": "Assets/Tables/text_conf.bytes", "table": "tables/text.json" },
        { "asset": "Assets/Notes/readme.txt", "file": "files/readme.txt" },
        { "asset": "Assets/Config/Data.asset", "file": "files/data.asset" } ] } ] },
    { "id": 7, "bundles": [
      { "path": "extra/pack", "assets": [
        { "asset": "Assets/Extra/more.txt", "file": "files/more.txt", "dependencies": [ "Assets/Notes/readme.txt" ] } ] } ] }
  ]
})";

// Writes every file the manifest refers to, so an unedited source packs successfully.
MiniSource::MiniSource()
{
    Write("pack.json", kManifest);
    Write("settings.json", R"({ "AccessKey": "abcdefghij", "SignPrefix": "test" })");
    Write("scenes/First.json", R"({ "name": "First", "objects": [
      { "name": "Boot", "components": [ { "type": "KTOV_Lumen.Slot.GameEntry", "fields": { "m_FirstServerUrl": "http://old" } } ],
        "children": [ { "name": "Assets", "components": [ { "type": "VEX.Kestrel.Engine.Asset.AssetManager" } ] } ] } ] })");
    Write("builtin/Language/ConfigData/LangBase.json",
          R"({ "LangBase_Default": [ { "key": "GroupId", "en": "7" } ] })");
    Write("tables/basic.json",
          R"({ "table": "text_basic_conf", "rows": [ { "id": 3, "content": "Update failed" } ] })");
    // The negative id exercises signed keys, and the second row gives tests a number and an
    // optional comment field to spoil.
    Write(
        "tables/text.json",
        R"({ "table": "text_conf", "rows": [ { "id": -1, "content": "minus one" }, { "id": 1001, "content": "Hi", "comment": "c" } ] })");
    Write("files/readme.txt", "read me\n");
    Write("files/more.txt", "more\n");
    Write("files/data.asset", R"({ "type": "SomeData", "fields": { "m_Value": 1 } })");
    // The two scripts leave visible traces: a global Update function, and started set to 'yes'
    // once GameMain.Start has run.
    Write("lua/Common/Main.lua", "function Update() end\n");
    Write("lua/GameMain.lua",
          "GameMain = {}\nfunction GameMain.Start() started = 'yes' end\nreturn GameMain\n");
}

// Paths are taken relative to the source folder; an existing file is overwritten, which Edit
// relies on.
void MiniSource::Write(const std::string& relative, const std::string& text) const
{
    m_Dir.Write("source/" + relative, text);
}

// Reads the file, changes the first match and writes it all back. The replacement may have a
// different length.
void MiniSource::Edit(const std::string& relative, const std::string& from, const std::string& to) const
{
    std::string text = ReadText(Source() / relative);
    const size_t at = text.find(from);
    // Without this check a search text that no longer matches would leave the source good, and the
    // test would fail later for a misleading reason.
    if (at == std::string::npos)
    {
        throw std::runtime_error("MiniSource::Edit: '" + from + "' is not in " + relative);
    }
    text.replace(at, from.size(), to);
    Write(relative, text);
}

}  // namespace PackTest
