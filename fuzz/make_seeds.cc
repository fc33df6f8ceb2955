// kestrel-fuzz-seeds: writes each fuzz target's seed inputs from a deployment that kestrel-pack
// made (its app and server folders) and from the project's own writers.
//
//   kestrel-fuzz-seeds PACKED_DIR CORPUS_DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzTcpProtocol.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/framework/asset/Gzip.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/KtovTcpNetwork.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace
{

// Walks the packed server folder and sorts its files by name into corpus folders, then adds chosen
// files from the app folder. Inputs that no packed file supplies, namely preferences and network
// frames, are built with the project's own writers and the shared test protocol. ReadAll loads the
// bytes, Unpacked inflates indexes for the target that reads them uncompressed, and Corpus writes
// each seed under its target's name. A file that cannot be opened reads as empty.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class Corpus
{
public:
    explicit Corpus(fs::path root) : m_Root(std::move(root)) {}

    // The counter runs across all targets, so names never clash within one run, but a target's
    // numbers can have gaps: seed0 may lie in one folder and seed1 in another.
    void Add(const std::string& target, const Bytes& bytes)
    {
        fs::create_directories(m_Root / target);
        std::ofstream out(m_Root / target / ("seed" + std::to_string(m_Count++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Puts the selector in front of the data, where targets that take a first-byte choice expect
    // it.
    void Add(const std::string& target, uint8_t selector, const Bytes& bytes)
    {
        Bytes prefixed{selector};
        prefixed.insert(prefixed.end(), bytes.begin(), bytes.end());
        Add(target, prefixed);
    }

private:
    fs::path m_Root;
    int m_Count = 0;
};

Bytes Unpacked(const Bytes& compressed)
{
    VEX::Kestrel::Core::MemoryStream in(compressed);
    VEX::Kestrel::Core::MemoryStream out;
    // The 64 MiB limit is for real deployment indexes and is wider than the 4 MiB the gzip target
    // allows.
    VEX::Kestrel::Core::Asset::Gzip::Decompress(in, out, 64 << 20);
    return out.ToArray();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: kestrel-fuzz-seeds PACKED_DIR CORPUS_DIR\n");
        return 2;
    }
    try
    {
        const fs::path app = fs::path(argv[1]) / "app";
        const fs::path server = fs::path(argv[1]) / "server";
        Corpus corpus(argv[2]);

        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(server))
        {
            const std::string name = entry.path().filename().string();
            // Directories and dot files are skipped here, since any name not matched below would
            // be filed as an asset bundle.
            if (!entry.is_regular_file() || name.starts_with("."))
            {
                continue;
            }
            const Bytes bytes = ReadAll(entry.path());
            if (name == "version.json")
            {
                corpus.Add("fuzz_version_file", bytes);
            }
            else if (name == "resourceupdateinfo.dat")
            {
                corpus.Add("fuzz_resource_update_info", bytes);
            }
            else if (name.starts_with("index_"))
            {
                corpus.Add("fuzz_gzip_index", bytes);
                // Server indexes seed both the remote reader (1) and the read-write reader (2);
                // the installer's index from the app folder gets 0.
                corpus.Add("fuzz_asset_index", 1, Unpacked(bytes));
                corpus.Add("fuzz_asset_index", 2, Unpacked(bytes));
            }
            else
            {
                corpus.Add("fuzz_asset_bundle", bytes);
            }
        }
        const Bytes installerIndex = ReadAll(app / "Bundles/index.dat");
        corpus.Add("fuzz_gzip_index", installerIndex);
        corpus.Add("fuzz_asset_index", 0, Unpacked(installerIndex));
        const Bytes deployment = ReadAll(app / "deployment.json");
        corpus.Add("fuzz_deployment_config", deployment);
        // An even selector sends the JSON text to the JSON functions; the odd one on the next seed
        // sends the table bytes to pb.
        corpus.Add("fuzz_lua_json_pb", 0, deployment);
        corpus.Add("fuzz_lua_json_pb", 1, ReadAll(app / "Resources/Tables/text_basic_conf.bytes"));
        corpus.Add("fuzz_scene_json", ReadAll(app / "scenes/Launch.json"));
        for (const char* image : {"LogoEn.png", "LogoCn.png"})
        {
            corpus.Add("fuzz_png", ReadAll(app / "Resources/Images" / image));
        }

        const fs::path prefs = fs::path(argv[2]) / ".prefs";
        fs::create_directories(prefs);
        // The path has to be set before Save, so that the file lands in this scratch folder where
        // it is read back.
        Engine::Application::SetPersistentDataPath(prefs.string());
        Engine::PlayerPrefs::SetString("select_server_url", "PreRelease");
        Engine::PlayerPrefs::SetInt("AppBundleVersion", 7);
        Engine::PlayerPrefs::SetFloat("volume", 0.5f);
        Engine::PlayerPrefs::Save();
        corpus.Add("fuzz_player_prefs", ReadAll(prefs / Engine::PlayerPrefs::kFileName));
        // Removed once copied, so that the corpus root holds nothing but target folders from this
        // run.
        fs::remove_all(prefs);

        // The game channel target sets the same key, so frames built here match the key it runs
        // with.
        DataUtils::SetAccessKey(KestrelFuzz::kChannelKey);
        Networks::KtovTcpNetwork channel(64 * 1024, 1024 * 1024);
        const Bytes payload = {'u', 's', 'e', 'r', '=', 'p'};
        Bytes frames = channel.GetKtovBuffer(1002, 1, payload);
        // A second frame with an empty payload follows the first, covering both the no-body case
        // and the cut between two frames.
        const Bytes empty = channel.GetKtovBuffer(7, 2, {});
        frames.insert(frames.end(), empty.begin(), empty.end());
        // Selector 5 makes the feeder write 6 bytes at a time.
        corpus.Add("fuzz_game_channel", 5, frames);

        Bytes packets = KestrelFuzz::Frame(1, payload);
        const Bytes second = KestrelFuzz::Frame(2, {});
        packets.insert(packets.end(), second.begin(), second.end());
        // Selector 3 means 4-byte pieces. The frames take 14 and 8 bytes, so the second header
        // starts at byte 14, in the middle of the piece covering bytes 12 to 15.
        corpus.Add("fuzz_tcp_channel", 3, packets);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "kestrel-fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
