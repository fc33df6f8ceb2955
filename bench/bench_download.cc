// Downloads through the download manager on a ticking player against an in-process libcurl multi
// loop fetching the same files from the same loopback nginx into the same kind of folder: three
// at a time, each written, checked by its CRC-32 and moved into place; a fresh connection cache
// per round on both sides.

#include <curl/curl.h>
#include <libdeflate.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Bench.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/engine/DownloadManager.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"

namespace
{

using namespace VEX::Kestrel::Core;

using VEX::Kestrel::Engine::DownloadManager;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Fast reproducible bytes for the served files.
void FillRandom(uint8_t* data, size_t n, uint64_t& state)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        std::memcpy(data + i, &state, 8);
    }
    for (; i < n; ++i)
    {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        data[i] = static_cast<uint8_t>(state);
    }
}

// A file of `size` random bytes written in large blocks; returns its CRC-32.
uint32_t WriteRandomFile(const std::string& path, uint64_t size, uint64_t seed)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> block(4 << 20);
    uint32_t crc = Algorithm::Crc32::HashInit();
    uint64_t state = seed | 1;
    for (uint64_t done = 0; done < size;)
    {
        size_t n = static_cast<size_t>(std::min<uint64_t>(block.size(), size - done));
        FillRandom(block.data(), n, state);
        crc = Algorithm::Crc32::HashCore(crc, std::span<const uint8_t>(block.data(), n));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
    out.close();
    if (!out)
    {
        throw std::runtime_error("cannot write " + path);
    }
    return Algorithm::Crc32::HashFinal(crc);
}

struct Item
{
    std::string url;
    std::string name;  // file name in the destination folder
    int64_t size;
    uint32_t crc;
};

// A player with a download manager of the scene defaults (3 at a time, 64 KiB chunks, ".tmp"),
// as the composition root sets it up.
class Downloader
{
public:
    Downloader()
    {
        m_Player = std::make_unique<::Engine::Player>();
        m_RefPools = std::make_unique<RefPoolModule>();
        m_RefPools->Init();
        auto* go = ::Engine::GameObject::Create("Downloads");
        m_Manager = go->AddComponent<DownloadManager>();
        m_Manager->SetRefPoolModule(m_RefPools.get());
        m_Manager->Init();
    }

    ~Downloader()
    {
        m_Player.reset();
        m_RefPools.reset();
    }

    // Seconds from queueing every item to the last success; frames run back to back, as a player
    // with no frame cap would (a wait on the network alone would miss the checks finishing on the
    // workers).
    double Fetch(const std::vector<Item>& items, const std::string& folder)
    {
        int left = static_cast<int>(items.size());
        std::string failure;
        DownloadCallbackSet set;
        set.OnSuccess = [&](int, const DownloadTaskInfo&) { --left; };
        set.OnFailure = [&](int, const DownloadTaskInfo& info, DownloadErrorCode, const std::string& message)
        { failure = info.UrlStr() + ": " + message; };
        auto t0 = Clock::now();
        for (const Item& item : items)
        {
            DownloadTaskInfo info(item.url, folder + "/" + item.name, item.size, item.crc, set, {});
            // As the resource-group updater downloads: it makes files durable in one batch before
            // each index save instead of one fsync per file.
            info.SetFlushToDisk(false);
            m_Manager->StartDownloading(std::move(info));
        }
        auto last = t0;
        while (left > 0 && failure.empty())
        {
            auto now = Clock::now();
            m_Player->Tick(std::chrono::duration<float>(now - last).count());
            last = now;
            if (std::chrono::duration<double>(now - t0).count() > 60)
            {
                failure = "time limit passed";
            }
        }
        auto t1 = Clock::now();
        if (!failure.empty())
        {
            throw std::runtime_error("download failed: " + failure);
        }
        return std::chrono::duration<double>(t1 - t0).count();
    }

private:
    std::unique_ptr<::Engine::Player> m_Player;
    std::unique_ptr<RefPoolModule> m_RefPools;
    DownloadManager* m_Manager = nullptr;
};

// A fresh empty destination folder for one round.
std::string FreshFolder(const KestrelTest::TempDir& parent, const std::string& name)
{
    std::string folder = parent / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The in-process peer: one libcurl multi handle (so a connection cache of its own, new each
// round), three transfers at a time, each written through stdio to "<name>.tmp", read back for
// its CRC-32, and renamed into place, as the download manager's tasks do.
class CurlMultiLoop
{
public:
    CurlMultiLoop() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlMultiLoop() { curl_global_cleanup(); }

    double Fetch(const std::vector<Item>& items, const std::string& folder)
    {
        auto t0 = Clock::now();
        CURLM* multi = curl_multi_init();
        if (multi == nullptr)
        {
            throw std::runtime_error("curl_multi_init failed");
        }
        std::vector<Transfer> transfers(items.size());
        size_t next = 0;
        int running = 0;
        size_t done = 0;
        std::string failure;
        auto start = [&](size_t k)
        {
            Transfer& t = transfers[k];
            t.item = &items[k];
            t.temp = folder + "/" + items[k].name + ".tmp";
            t.file = std::fopen(t.temp.c_str(), "wb");
            if (t.file == nullptr)
            {
                throw std::runtime_error("cannot write " + t.temp);
            }
            std::setvbuf(t.file, nullptr, _IOFBF, kChunk);
            t.easy = curl_easy_init();
            curl_easy_setopt(t.easy, CURLOPT_URL, items[k].url.c_str());
            curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
            curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(t.easy, CURLOPT_NOPROXY, "*");
            curl_easy_setopt(t.easy, CURLOPT_FAILONERROR, 1L);
            curl_easy_setopt(t.easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
            curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &Write);
            curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
            curl_multi_add_handle(multi, t.easy);
        };
        for (; next < items.size() && next < kConcurrent; ++next)
        {
            start(next);
        }
        while (done < items.size() && failure.empty())
        {
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            {
                if (msg->msg != CURLMSG_DONE)
                {
                    continue;
                }
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                if (msg->data.result != CURLE_OK)
                {
                    failure = t->item->url + ": " + curl_easy_strerror(msg->data.result);
                }
                curl_multi_remove_handle(multi, t->easy);
                curl_easy_cleanup(t->easy);
                t->easy = nullptr;
                if (failure.empty())
                {
                    failure = Finish(*t, folder);
                }
                ++done;
                if (next < items.size())
                {
                    start(next++);
                }
            }
            if (done < items.size())
            {
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
        }
        for (Transfer& t : transfers)
        {
            if (t.easy != nullptr)
            {
                curl_multi_remove_handle(multi, t.easy);
                curl_easy_cleanup(t.easy);
            }
            if (t.file != nullptr)
            {
                std::fclose(t.file);
            }
        }
        curl_multi_cleanup(multi);
        if (!failure.empty())
        {
            throw std::runtime_error("curl loop: " + failure);
        }
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

private:
    // As the download manager runs: three at a time, libcurl's receive buffer of the engine's web
    // requests, files saved in 64 KiB chunks and read back in 1 MiB pieces for the check.
    static constexpr size_t kConcurrent = 3;
    static constexpr long kReceiveBuffer = 256 * 1024;
    static constexpr size_t kChunk = 64 * 1024;
    static constexpr size_t kCheckPiece = 1 << 20;

    struct Transfer
    {
        const Item* item = nullptr;
        CURL* easy = nullptr;
        std::FILE* file = nullptr;
        std::string temp;
    };

    static size_t Write(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<Transfer*>(self);
        return std::fwrite(data, size, count, t->file) == count ? size * count : 0;
    }

    // Closes the file, checks its size and CRC from disk, and moves it into place.
    static std::string Finish(Transfer& t, const std::string& folder)
    {
        bool closed = std::fclose(t.file) == 0;
        t.file = nullptr;
        if (!closed)
        {
            return "cannot close " + t.temp;
        }
        std::FILE* in = std::fopen(t.temp.c_str(), "rb");
        if (in == nullptr)
        {
            return "cannot read " + t.temp;
        }
        std::vector<uint8_t> buffer(kCheckPiece);
        uint32_t crc = 0;
        int64_t total = 0;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
        {
            crc = libdeflate_crc32(crc, buffer.data(), n);
            total += static_cast<int64_t>(n);
        }
        std::fclose(in);
        if (total != t.item->size || crc != t.item->crc)
        {
            return "wrong size or CRC for " + t.temp;
        }
        if (std::rename(t.temp.c_str(), (folder + "/" + t.item->name).c_str()) != 0)
        {
            return "cannot rename " + t.temp;
        }
        return {};
    }
};

// The served files under a new nginx, so its port is new and neither side has a connection to it
// cached; the nginx starts outside the timing.
template <class Fetch>
auto OnFreshServer(const KestrelTest::TempDir& served, const std::vector<Item>& items, Fetch fetch)
{
    return [&served, &items, fetch]
    {
        KestrelTest::NginxServer nginx(served.Path());
        std::vector<Item> here = items;
        for (Item& item : here)
        {
            item.url = nginx.Url(item.url);
        }
        return fetch(here);
    };
}

KestrelBench::Result Downloads(const KestrelTest::TempDir& served, const std::vector<Item>& items, int runs,
                               bool throughput)
{
    KestrelTest::TempDir work("kestrel-bench-dl");
    Downloader downloader;
    CurlMultiLoop curl;
    auto [ours, peer] =
        KestrelBench::Alternate(runs,
                                OnFreshServer(served, items,
                                              [&](const std::vector<Item>& here)
                                              { return downloader.Fetch(here, FreshFolder(work, "ours")); }),
                                OnFreshServer(served, items,
                                              [&](const std::vector<Item>& here)
                                              { return curl.Fetch(here, FreshFolder(work, "curl")); }));
    fs::remove_all(work / "ours");
    fs::remove_all(work / "curl");
    int64_t bytes = 0;
    for (const Item& item : items)
    {
        bytes += item.size;
    }
    auto figure = [&](double seconds) { return throughput ? double(bytes) / seconds / 1e6 : seconds * 1e3; };
    auto r = KestrelBench::Compare(throughput ? "MB/s" : "ms", "libcurl_multi_3_in_process",
                                   throughput ? KestrelBench::Better::Higher : KestrelBench::Better::Lower,
                                   KestrelBench::Map(ours, figure), KestrelBench::Map(peer, figure));
    r.AddField("files", double(items.size()));
    return r;
}

KestrelBench::Result SmallFiles()
{
    constexpr int kFiles = 200;
    constexpr int kSize = 64 * 1024;
    KestrelTest::TempDir served("kestrel-bench-cdn");
    std::vector<Item> items;
    for (int i = 0; i < kFiles; ++i)
    {
        std::string file = "f" + std::to_string(1000 + i) + ".dat";
        uint32_t crc = WriteRandomFile(served / ("small/" + file), kSize, 0x9E3779B97F4A7C15ull * (i + 1));
        items.push_back({"small/" + file, file, kSize, crc});
    }
    return Downloads(served, items, 9, false);
}

KestrelBench::Result LargeFile()
{
    constexpr int64_t kSize = 128ll << 20;
    KestrelTest::TempDir served("kestrel-bench-cdn");
    uint32_t crc = WriteRandomFile(served / "large.dat", kSize, 0x2545F4914F6CDD1Dull);
    return Downloads(served, {{"large.dat", "large.dat", kSize, crc}}, 7, true);
}

}  // namespace

KESTREL_BENCHMARK("download_small_files", SmallFiles);
KESTREL_BENCHMARK("download_large_file", LargeFile);
