// Downloads end to end: DownloadManager on a ticking player, the web transport, a real nginx for
// files, ranges and 404s, and an in-test server for cuts, stalls and whole-file answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/framework/asset/DownloadTask.h"
#include "kestrel/framework/asset/engine/DownloadManager.h"
#include "kestrel/framework/asset/engine/DownloadTaskImpl.h"
#include "kestrel/framework/core/Crc32.h"
#include "kestrel/framework/core/MemoryStream.h"
#include "kestrel/framework/core/RefPoolModule.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"

using namespace VEX::Kestrel::Core;
using KestrelTest::FaultRoute;
using KestrelTest::FaultServer;
using KestrelTest::NginxServer;
using KestrelTest::PatternBytes;
using KestrelTest::TempDir;
using VEX::Kestrel::Engine::DownloadManager;
using VEX::Kestrel::Engine::DownloadTaskImpl;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace
{

// The same sum serves as the expected value handed to a download and as the figure quoted in the
// checksum failure message.
uint32_t Crc(const Bytes& bytes)
{
    return Algorithm::Crc32::Sum(std::span<const uint8_t>(bytes));
}

// One entry per callback, so a test can check the order and content of reports after the frames
// have run. Only progress fills size and only failure fills code and message. The other kinds keep
// neutral values.
struct Report
{
    std::string kind;  // "progress", "success", "failure"
    int id = 0;
    int64_t size = 0;
    DownloadErrorCode code = DownloadErrorCode::Unknown;
    std::string message;
};

// Files every test may fetch from one nginx.
class Content
{
public:
    Content()
    {
        small = PatternBytes(3000, 1);
        medium = PatternBytes(600000, 2);
        // 8 MiB + 17 is 128 chunks of the default 65536-byte save size plus 17 bytes, so the end
        // of the file does not fall on a chunk boundary.
        large = PatternBytes(8 * 1024 * 1024 + 17, 3);
        root.Write("small.dat", small);
        root.Write("medium.dat", medium);
        root.Write("sub/large.dat", large);
        NginxServer::Options options;
        // Redirects to another host name make libcurl open a new connection, so the redirect's
        // status is seen in a frame of its own.
        options.serverConfig = R"(
    location = /moved.dat { return 302 http://localhost:$server_port/small.dat; }
    location = /hop1 { return 301 http://localhost:$server_port/hop2; }
    location = /hop2 { return 307 /hop3; }
    location = /hop3 { return 308 /medium.dat; }
    location = /loop { return 302 /loop; })";
        // Started last, once the three files are on disk and the redirect rules are in the
        // options.
        nginx = std::make_unique<NginxServer>(root.Path(), options);
    }

    // Declared before nginx, and members are destroyed in reverse order, so the server object goes
    // before the directory it serves.
    TempDir root{"kestrel-cdn"};
    Bytes small, medium, large;
    std::unique_ptr<NginxServer> nginx;
};

class DownloadManagerTest : public ::testing::Test
{
protected:
    // One server is shared by the whole suite, because nothing in the tests changes its files.
    // What a test does change lives in m_Dir or in a server of its own.
    static void SetUpTestSuite() { s_Content = new Content(); }
    static void TearDownTestSuite()
    {
        delete s_Content;
        s_Content = nullptr;
    }

    void SetUp() override
    {
        // Gives each test a manager with the untouched scene values. A test that needs others
        // calls Make again, which replaces this one.
        Make([](DownloadManager&) {});
    }

    void TearDown() override
    {
        // The player goes before the pools because its manager was handed a raw pointer to them.
        // With the manager gone, no web request may remain, so a test that leaks one fails here.
        // Servers local to a test body are already destroyed by this time.
        m_Player.reset();
        m_RefPools.reset();
        EXPECT_EQ(::Engine::WebRequest::InFlightCount(), 0);
    }

    // A fresh player with a download manager whose scene values `configure` sets.
    template <class F>
    void Make(F configure)
    {
        // The old player is destroyed before its successor is built, and before the assignment to
        // m_RefPools frees the pools its manager was given.
        m_Player.reset();
        m_Player = std::make_unique<::Engine::Player>();
        m_RefPools = std::make_unique<RefPoolModule>();
        m_RefPools->Init();
        auto* go = ::Engine::GameObject::Create("Downloads");
        // Kept inactive while configure writes the fields, since activation is what reads them. A
        // timeout set after activation would not reach the module.
        go->SetActive(false);
        m_Manager = go->AddComponent<DownloadManager>();
        configure(*m_Manager);
        go->SetActive(true);  // creation hook: the module is made from the values
        m_Manager->SetRefPoolModule(m_RefPools.get());
        m_Manager->Init();
    }

    static std::string Nginx(const std::string& path) { return s_Content->nginx->Url(path); }

    // Starts a download into m_Dir and returns its id, with all three callbacks feeding Record. A
    // size of -1 means the length is not known beforehand, so a 3000-byte file still succeeds, and
    // an empty crc leaves out the checksum comparison. The callbacks capture this, so the fixture
    // has to outlive the download.
    int Download(const std::string& url, const std::string& name, int64_t size, std::optional<uint32_t> crc)
    {
        DownloadCallbackSet set;
        set.OnFailure = [this](int id, const DownloadTaskInfo&, DownloadErrorCode code,
                               const std::string& message) {
            Record({"failure", id, 0, code, message});
        };
        set.OnProgress = [this](int id, const DownloadTaskInfo&, int64_t size) {
            Record({"progress", id, size, DownloadErrorCode::Unknown, ""});
        };
        set.OnSuccess = [this](int id, const DownloadTaskInfo&) {
            Record({"success", id, 0, DownloadErrorCode::Unknown, ""});
        };
        return m_Manager->StartDownloading(DownloadTaskInfo(url, m_Dir / name, size, crc, set, {}));
    }

    void Record(Report report)
    {
        // Every report comes on the main thread, inside a frame (a stop of a waiting download
        // reports inside the stop).
        EXPECT_TRUE(::Engine::Application::IsMainThread());
        // Progress and success reports carry Unknown here, so they pass only inside a frame. A
        // StoppedByUser failure is the one kind accepted outside it.
        EXPECT_TRUE(m_InFrame || report.code == DownloadErrorCode::StoppedByUser);
        m_Reports.push_back(std::move(report));
    }

    // m_InFrame is true only while Tick runs, which lets Record tell a callback made by the frame
    // from one made by a direct call. dt is game time and has no tie to the time the test really
    // takes.
    void Frame(float dt = 1.0f / 60)
    {
        m_InFrame = true;
        m_Player->Tick(dt);
        m_InFrame = false;
    }

    // Frames until the download reported its end, waiting on the network between frames rather
    // than spinning; the wall-clock limit only stops a broken test.
    void FramesUntilReported(int id, float dt = 1.0f / 60)
    {
        // The limit uses the wall clock, while the download sees only dt per frame. Waiting on the
        // network therefore does not use up a module timeout, which counts frame time.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!End(id))
        {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "download " << id << " never ended";
            Frame(dt);
            ::Engine::WebRequest::WaitForNetwork(20);
        }
    }

    // Finds the success or failure of a download, or null while it is still waiting or running.
    // The pointer leads into m_Reports and can dangle once another report is added, so callers
    // look it up again after running frames.
    const Report* End(int id) const
    {
        for (const Report& r : m_Reports)
        {
            if (r.id == id && r.kind != "progress")
            {
                return &r;
            }
        }
        return nullptr;
    }

    // A missing file gives -1, which keeps it apart from an existing empty file with size 0.
    int64_t FileSize(const std::string& name) const
    {
        std::error_code ec;
        auto size = fs::file_size(m_Dir / name, ec);
        return ec ? -1 : static_cast<int64_t>(size);
    }

    static Content* s_Content;
    TempDir m_Dir{"kestrel-dm"};
    std::unique_ptr<::Engine::Player> m_Player;
    std::unique_ptr<RefPoolModule> m_RefPools;
    // Not owned. It is replaced by each Make and must not be used once m_Player has been reset.
    DownloadManager* m_Manager = nullptr;
    // Grows over the whole test and is not cleared between downloads, so lookups have to filter by
    // id.
    std::vector<Report> m_Reports;
    bool m_InFrame = false;
};
Content* DownloadManagerTest::s_Content = nullptr;

}  // namespace

TEST_F(DownloadManagerTest, SceneDefaultsReachTheModule)
{
    IDownloadModule* module = m_Manager->Module();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->TempFileExtension(), ".tmp");
    EXPECT_EQ(module->ConcurrentDownloadCountLimit(), 3);
    EXPECT_EQ(module->ChunkSizeToSave(), 65536);
    // The low-speed test relies on this default: with no module timeout set, only the transport
    // can end a stalled download.
    EXPECT_EQ(module->Timeout(), -1.0f);
    EXPECT_EQ(m_Manager->RefPoolModule(), m_RefPools.get());
    // Make has already set the pool module, and a second call is refused even with the same
    // pointer.
    EXPECT_THROW(m_Manager->SetRefPoolModule(m_RefPools.get()), InvalidOperationException);
}

TEST_F(DownloadManagerTest, LargeFileFromNginxArrivesWholeAndChecked)
{
    const Bytes& large = s_Content->large;
    // Nothing has created the cache folder in the fresh directory, so success also shows that the
    // download makes the folders it needs.
    int id =
        Download(Nginx("sub/large.dat"), "cache/large.dat", static_cast<int64_t>(large.size()), Crc(large));
    FramesUntilReported(id);
    ASSERT_EQ(End(id)->kind, "success") << End(id)->message;
    EXPECT_TRUE(m_Dir.Read("cache/large.dat") == large);
    EXPECT_FALSE(m_Dir.Exists("cache/large.dat.tmp"));
    // Starting from 0 with a strict comparison rules out empty and repeated progress reports as
    // well as falling ones. The last one must equal the full length, 8388625.
    int64_t last = 0;
    for (const Report& r : m_Reports)
    {
        if (r.kind == "progress")
        {
            EXPECT_GT(r.size, last);
            last = r.size;
        }
    }
    EXPECT_EQ(last, static_cast<int64_t>(large.size()));
}

TEST_F(DownloadManagerTest, CutTransferFailsWithNetworkAndTheNextAttemptResumesWithARange)
{
    Bytes body = PatternBytes(400000, 4);
    FaultServer server;
    // Holds after 150000 bytes until released, then closes the connection mid-body.
    server.Route("/f.dat", FaultRoute(body).StallAfter(150000));
    int first = Download(server.Url("/f.dat"), "f.dat", 400000, Crc(body));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The cut may come only after the manager has reported the 150000 bytes. Released earlier, the
    // connection could close before they were taken in, and the temp file size checked below would
    // depend on timing.
    while (m_Reports.empty() || m_Reports.back().size < 150000)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), end);
        Frame();
        ::Engine::WebRequest::WaitForNetwork(20);
    }
    server.ReleaseStalls();
    FramesUntilReported(first);
    EXPECT_EQ(End(first)->code, DownloadErrorCode::Network);
    EXPECT_NE(End(first)->message, "");
    // Two save chunks make 131072 bytes, so the remaining 18928, too few for a third chunk, must
    // also be written when the transfer fails.
    EXPECT_EQ(FileSize("f.dat.tmp"), 150000);  // every byte received before the cut was kept

    // Replaces the stalling route under the same path. The second download uses the same target
    // name and so finds the temp file of the first.
    server.Route("/f.dat", FaultRoute(body));
    // The checksum covers the whole file, so a gap or overlap where the two attempts join would
    // fail it.
    int second = Download(server.Url("/f.dat"), "f.dat", 400000, Crc(body));
    FramesUntilReported(second);
    ASSERT_EQ(End(second)->kind, "success") << End(second)->message;
    EXPECT_EQ(m_Dir.Read("f.dat"), body);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "");  // the first attempt asks for the whole file
    // The temp file holds bytes 0 to 149999, so the range starts at its length, 150000.
    EXPECT_EQ(requests[1].range, "bytes=150000-");
    // The resumed download's first report already counts the earlier bytes.
    for (const Report& r : m_Reports)
    {
        if (r.id == second && r.kind == "progress")
        {
            EXPECT_GE(r.size, 150000);
            break;
        }
    }
}

TEST_F(DownloadManagerTest, RedirectsAreFollowedAndOnlyTheFinalAnswerDecides)
{
    const Bytes& small = s_Content->small;
    const Bytes& medium = s_Content->medium;
    // A true prefix of medium.dat, so the resumed result is right only if the 599000 bytes from
    // the final server answer follow directly, with nothing from the redirect answers in between.
    m_Dir.Write("resumed.dat.tmp", std::span<const uint8_t>(medium.data(), 1000));
    int moved = Download(Nginx("moved.dat"), "moved.dat", 3000, Crc(small));
    int chain = Download(Nginx("hop1"), "chain.dat", static_cast<int64_t>(medium.size()), Crc(medium));
    int resumed = Download(Nginx("hop1"), "resumed.dat", static_cast<int64_t>(medium.size()), Crc(medium));
    // Three downloads fit the default limit of three, so they run side by side, and the order in
    // which they are awaited does not matter.
    for (int id : {moved, chain, resumed})
    {
        FramesUntilReported(id);
        ASSERT_EQ(End(id)->kind, "success") << End(id)->message;
    }
    EXPECT_EQ(m_Dir.Read("moved.dat"), small);
    EXPECT_EQ(m_Dir.Read("chain.dat"), medium);
    EXPECT_EQ(m_Dir.Read("resumed.dat"), medium);
}

TEST_F(DownloadManagerTest, RedirectsEndlessOrOutsideTheWebFailWithNetwork)
{
    FaultServer server;
    // The target file really exists, so the failure must come from refusing to leave the web and
    // not from a missing file.
    server.Route("/to-file", FaultRoute({}, 302).Header("Location", "file://" + (m_Dir / "secret")));
    m_Dir.Write("secret", Bytes(10, 1));
    // This address redirects to itself and never gives a final answer. The expected code is
    // Network, not Web, because no final status was received.
    int loop = Download(Nginx("loop"), "loop.dat", -1, std::nullopt);
    int file = Download(server.Url("/to-file"), "file.dat", -1, std::nullopt);
    for (int id : {loop, file})
    {
        FramesUntilReported(id);
        EXPECT_EQ(End(id)->code, DownloadErrorCode::Network) << End(id)->message;
    }
    EXPECT_FALSE(m_Dir.Exists("file.dat"));
}

TEST_F(DownloadManagerTest, AnInterimAnswerBeforeTheFileIsNotAnError)
{
    Bytes body = PatternBytes(20000, 15);
    FaultServer server;
    server.Route("/early.dat", FaultRoute(body).AfterInterim(103).Header("Link", "</x>; rel=preload"));
    int id = Download(server.Url("/early.dat"), "early.dat", 20000, Crc(body));
    // The interim answer arrives alone; frames go by before the file follows.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Once the request has reached the server, the interim answer can be sent. Counting frames
    // before that would prove nothing.
    while (server.Requests().empty())
    {
        ASSERT_LT(std::chrono::steady_clock::now(), end);
        Frame();
        ::Engine::WebRequest::WaitForNetwork(20);
    }
    // Gives the manager up to ten frames in which only the 103 can have arrived. If it wrongly
    // took that as the end, the loop stops early and the kind check below fails.
    for (int i = 0; i < 10 && End(id) == nullptr; ++i)
    {
        Frame();
        ::Engine::WebRequest::WaitForNetwork(20);
    }
    server.ReleaseStalls();
    FramesUntilReported(id);
    ASSERT_EQ(End(id)->kind, "success") << End(id)->message;
    EXPECT_EQ(m_Dir.Read("early.dat"), body);
}

TEST_F(DownloadManagerTest, ResumeFromATempFileOfNginx)
{
    const Bytes& medium = s_Content->medium;
    // The first 1000 of 600000 bytes are already on disk, and the checksum over the joined file
    // shows that the rest was added at the right place.
    m_Dir.Write("m.dat.tmp", std::span<const uint8_t>(medium.data(), 1000));
    int id = Download(Nginx("medium.dat"), "m.dat", static_cast<int64_t>(medium.size()), Crc(medium));
    FramesUntilReported(id);
    ASSERT_EQ(End(id)->kind, "success") << End(id)->message;
    EXPECT_EQ(m_Dir.Read("m.dat"), medium);
}

// A finished file that fails its check cannot be mended by resuming, so the temp file goes too.
// This differs from a cut transfer or an error status, where it is kept for the next attempt.
TEST_F(DownloadManagerTest, WrongChecksumOrSizeDeletesTheTempFile)
{
    const Bytes& small = s_Content->small;
    struct Case
    {
        const char* name;
        int64_t size;
        std::optional<uint32_t> crc;
        DownloadErrorCode code;
        std::string message;
    };
    // All cases fetch the same 3000-byte file. Expecting 5000 fails only at the end, so the actual
    // size in the message is fixed. Expecting 1000 stops midway with a size that depends on how
    // much had arrived, so its message is left empty and not compared.
    const std::vector<Case> cases = {
        {"crc.dat", 3000, Crc(small) + 1, DownloadErrorCode::WrongChecksum,
         "CRC 32 inconsistency: expects '" + std::to_string(Crc(small) + 1) + "' but actually is '" +
             std::to_string(Crc(small)) + "'."},
        {"bigger.dat", 5000, std::nullopt, DownloadErrorCode::WrongSize,
         "Expected size is '5000' while actual size is '3000'"},
        {"smaller.dat", 1000, std::nullopt, DownloadErrorCode::WrongSize,
         ""},  // stopped as soon as it passed 1000
    };
    for (const Case& c : cases)
    {
        int id = Download(Nginx("small.dat"), c.name, c.size, c.crc);
        FramesUntilReported(id);
        EXPECT_EQ(End(id)->code, c.code) << c.name;
        if (!c.message.empty())
        {
            EXPECT_EQ(End(id)->message, c.message) << c.name;
        }
        EXPECT_FALSE(m_Dir.Exists(c.name)) << c.name;
        EXPECT_FALSE(m_Dir.Exists(std::string(c.name) + ".tmp")) << c.name;
    }
}

TEST_F(DownloadManagerTest, ErrorStatusFailsWithWebAndKeepsTheResumableTempFile)
{
    // These bytes stand for an earlier partial download. A 404 must neither delete them nor add
    // its error page, so the file is compared byte for byte afterwards.
    m_Dir.Write("gone.dat.tmp", Bytes(1000, 7));
    int withTemp = Download(Nginx("missing.dat"), "gone.dat", 3000, std::nullopt);
    int plain = Download(Nginx("missing.dat"), "none.dat", -1, std::nullopt);
    FramesUntilReported(withTemp);
    FramesUntilReported(plain);
    for (int id : {withTemp, plain})
    {
        EXPECT_EQ(End(id)->code, DownloadErrorCode::Web);
        EXPECT_EQ(End(id)->message, "HTTP status 404");
    }
    EXPECT_EQ(m_Dir.Read("gone.dat.tmp"), Bytes(1000, 7));  // no error page appended
    EXPECT_FALSE(m_Dir.Exists("none.dat"));
    // Accepts both outcomes for a download that had no data to save: -1 when no temp file was made
    // and 0 when an empty one was.
    EXPECT_LE(FileSize("none.dat.tmp"), 0);
}

TEST_F(DownloadManagerTest, RefusedRangeEmptiesTheTempFileSoTheRetrySucceeds)
{
    const Bytes& small = s_Content->small;
    // Resuming asks for bytes from 5000 on, but the file ends at 3000, so nginx answers 416. Were
    // the temp file kept, each retry would send the same range and fail again.
    m_Dir.Write("over.dat.tmp", PatternBytes(5000, 9));  // longer than the server's file
    // The size is left open, so the first failure comes from the server's status and not from a
    // size check against the overlong temp file.
    int first = Download(Nginx("small.dat"), "over.dat", -1, Crc(small));
    FramesUntilReported(first);
    EXPECT_EQ(End(first)->code, DownloadErrorCode::Web);
    EXPECT_EQ(End(first)->message, "HTTP status 416");
    // The file still exists but is empty, so the second attempt starts from byte 0.
    EXPECT_EQ(FileSize("over.dat.tmp"), 0);

    int second = Download(Nginx("small.dat"), "over.dat", -1, Crc(small));
    FramesUntilReported(second);
    ASSERT_EQ(End(second)->kind, "success") << End(second)->message;
    EXPECT_EQ(m_Dir.Read("over.dat"), small);
}

TEST_F(DownloadManagerTest, WholeFileAnswerToARangeRestartsFromByteZero)
{
    Bytes body = PatternBytes(50000, 10);
    FaultServer server;
    server.Route("/w.dat", FaultRoute(body).IgnoringRange());
    // The filler does not match the body, so keeping it would show. Adding the whole-file answer
    // after these 20000 bytes would give 70000 instead of 50000.
    m_Dir.Write("w.dat.tmp", Bytes(20000, 0xAB));
    int id = Download(server.Url("/w.dat"), "w.dat", 50000, Crc(body));
    FramesUntilReported(id);
    ASSERT_EQ(End(id)->kind, "success") << End(id)->message;
    EXPECT_EQ(m_Dir.Read("w.dat"), body);
    // Shows that a range really was requested, so the restart was caused by the answer and not by
    // ignoring the temp file.
    EXPECT_EQ(server.Requests().at(0).range, "bytes=20000-");
}

TEST_F(DownloadManagerTest, StalledServerEndsByTheModuleTimeoutInFrameTime)
{
    // Replaces the manager from SetUp, since the value has to be in place before activation.
    Make([](DownloadManager& m) { m.m_Timeout = 2; });
    FaultServer server;
    server.Route("/s.dat", FaultRoute(PatternBytes(10000, 11)).StallAfter(1000));
    int id = Download(server.Url("/s.dat"), "s.dat", 10000, std::nullopt);
    Frame(0.5f);  // starts it
    // Four frames of 0.5 s add up to exactly 2 s, which floating point holds without rounding. The
    // starting frame does not count. The limit has to be exceeded, so only the next frame, at 2.5
    // s, ends the download.
    for (int i = 0; i < 4; ++i)
    {
        Frame(0.5f);
        ::Engine::WebRequest::WaitForNetwork(20);
    }
    EXPECT_EQ(End(id), nullptr);  // 2 s spent: not past the limit yet
    Frame(0.5f);
    ASSERT_NE(End(id), nullptr);
    EXPECT_EQ(End(id)->code, DownloadErrorCode::Timeout);
    EXPECT_EQ(End(id)->message, "");
    server.ReleaseStalls();
}

TEST_F(DownloadManagerTest, StalledServerEndsByTheLowSpeedTimeoutWithoutAModuleTimeout)
{
    // m_Timeout keeps its default, so the end comes from the transport and is reported as Network,
    // where the module's own limit would report Timeout.
    Make([](DownloadManager& m) { m.m_LowSpeedTimeout = 1; });
    FaultServer server;
    server.Route("/s.dat", FaultRoute(PatternBytes(10000, 12)).StallAfter(0));
    int id = Download(server.Url("/s.dat"), "s.dat", 10000, std::nullopt);
    FramesUntilReported(id);
    EXPECT_EQ(End(id)->code, DownloadErrorCode::Network);
    server.ReleaseStalls();
}

TEST_F(DownloadManagerTest, AtMostThreeRunAndTheNewestWaitingStartsFirst)
{
    FaultServer server;
    for (int i = 1; i <= 5; ++i)
    {
        // Stalling after 10 of 5000 bytes keeps a started download from finishing and giving up
        // its place, so the running set changes only when the test stops one.
        server.Route("/q" + std::to_string(i), FaultRoute(PatternBytes(5000, 13)).StallAfter(10));
    }
    std::vector<int> ids;
    // No frame runs between the calls, so all five are waiting when the first frame picks. A frame
    // after the third call would have let the first three take the places.
    for (int i = 1; i <= 5; ++i)
    {
        ids.push_back(
            Download(server.Url("/q" + std::to_string(i)), "q" + std::to_string(i), 5000, std::nullopt));
    }
    Frame();
    auto* module = static_cast<DownloadModule*>(m_Manager->Module());
    std::set<int> running;
    for (const auto& [id, task] : module->OngoingDownloadTasks())
    {
        running.insert(id);
    }
    // The indexes count from zero: the fourth and fifth downloads started, then the third, and
    // ids[0] and ids[1] still wait.
    EXPECT_EQ(running, (std::set<int>{ids[2], ids[3], ids[4]}));

    EXPECT_TRUE(m_Manager->StopDownloading(ids[3]));
    Frame();
    ASSERT_NE(End(ids[3]), nullptr);
    EXPECT_EQ(End(ids[3])->code, DownloadErrorCode::StoppedByUser);
    running.clear();
    for (const auto& [id, task] : module->OngoingDownloadTasks())
    {
        running.insert(id);
    }
    // The freed place goes to ids[1], the newer of the two waiting, and ids[0] stays behind.
    EXPECT_EQ(running, (std::set<int>{ids[1], ids[2], ids[4]}));

    // Stopping the rest lets go of every request.
    for (int id : ids)
    {
        // ids[0] is still waiting, so its failure is reported inside this call and not in a frame,
        // which is the exception Record allows. ids[3] was stopped before, so the result is not
        // checked.
        m_Manager->StopDownloading(id);
    }
    Frame();
    server.ReleaseStalls();
    EXPECT_TRUE(module->OngoingDownloadTasks().empty());
}

TEST_F(DownloadManagerTest, DebugInfoLogsTheUrlOfEachOngoingDownload)
{
    std::vector<std::string> lines;
    // The listener writes into a local vector by reference, so it has to be removed before the
    // test returns.
    int listener =
        ::Engine::Application::AddLogMessageReceived([&](const std::string& condition, const std::string&,
                                                         ::Engine::LogType) { lines.push_back(condition); });
    // With nothing running, not even a heading may be logged.
    m_Manager->DebugCurrentDownLoadInfo();
    EXPECT_TRUE(lines.empty());

    FaultServer server;
    server.Route("/a", FaultRoute(PatternBytes(100)).StallAfter(0));
    server.Route("/b", FaultRoute(PatternBytes(100)).StallAfter(0));
    Download(server.Url("/a"), "a", 100, std::nullopt);
    Download(server.Url("/b"), "b", 100, std::nullopt);
    Frame();
    m_Manager->DebugCurrentDownLoadInfo();
    ::Engine::Application::RemoveLogMessageReceived(listener);
    // Compared as sets because the order in which running downloads are listed is not part of the
    // check.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()),
              (std::set<std::string>{server.Url("/a"), server.Url("/b")}));
    // The server is local and would be destroyed before TearDown runs, so the player cannot be
    // left for TearDown to reset.
    m_Player.reset();  // destroys the manager's requests before the server goes
    server.ReleaseStalls();
}

// Drives the task without a player or manager, so the test itself has to pump the network and call
// Update.
TEST(DownloadTaskImplTest, AFrameOfMoreThanTheBufferGrowsItToThePowerOfTwoAbove)
{
    TempDir root("kestrel-impl");
    // 600000 lies between the starting capacity 524288 (2 to the 19th) and 1048576 (2 to the
    // 20th), so the buffer must grow and one doubling is enough.
    Bytes body = PatternBytes(600000, 14);
    root.Write("big.dat", body);
    NginxServer nginx(root.Path());
    DownloadTaskImpl impl(15, 30);
    EXPECT_EQ(impl.OuterBufferCapacity(), 524288u);
    impl.OnStart(nginx.Url("big.dat"), 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Update is deliberately left out of the loop. Called on each turn, it would see the body in
    // small parts instead of one frame with all 600000 bytes. Running out of time only leaves the
    // loop, and the IsDone check below then fails.
    while (!impl.IsDone() && std::chrono::steady_clock::now() < end)
    {
        ::Engine::WebRequest::Pump();
        ::Engine::WebRequest::WaitForNetwork(20);
    }
    impl.Update(TimeStruct(0, 0, 0, 0));
    ASSERT_TRUE(impl.IsDone());
    EXPECT_FALSE(impl.ErrorCode().has_value());
    EXPECT_EQ(impl.RealDownloadedSize(), 600000);
    EXPECT_EQ(impl.OuterBufferCapacity(), 1048576u);
    MemoryStream out;
    // Reading the content back shows that the bytes survived the growth of the buffer.
    impl.WriteDownloadedContent(out, 0, 600000);
    EXPECT_TRUE(out.ToArray() == body);
    // Resets the state of the finished download, its done flag and size, but not the memory it
    // gained.
    impl.OnReset();
    EXPECT_EQ(impl.OuterBufferCapacity(), 1048576u);  // kept for the next download
    EXPECT_FALSE(impl.IsDone());
    EXPECT_EQ(impl.RealDownloadedSize(), 0);
}
