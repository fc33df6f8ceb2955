// WebRequest over real HTTP: nginx for files, ranges and 404s; an in-test server for broken answers.
#include <gtest/gtest.h>

// The servers come from the shared test helpers (kestrel_test_support); the tests build once this
// folder links them.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/web/WebRequest.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"

using Engine::WebRequest;
using KestrelTest::FaultRoute;
using KestrelTest::FaultServer;
using KestrelTest::NginxServer;
using KestrelTest::PatternBytes;
using KestrelTest::TempDir;
using Bytes = std::vector<uint8_t>;

namespace
{

// Pumps the requests until `request` is done, waiting on the network (never on a clock) between
// pumps; the deadline only keeps a broken test from hanging.
bool PumpUntilDone(WebRequest& request, std::chrono::seconds deadline = std::chrono::seconds(30))
{
    // A steady clock is not moved by changes to the system time, so the limit stays a true
    // duration.
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!request.isDone())
    {
        WebRequest::Pump();
        // Checked again straight after the pump, so a request that has just finished does not wait
        // for network activity that may never come.
        if (request.isDone())
        {
            break;
        }
        if (std::chrono::steady_clock::now() > end)
        {
            return false;
        }
        WebRequest::WaitForNetwork(100);
    }
    return true;
}

// Owns a handler's buffer; a base so the buffer exists before the handler is built on it.
struct HandlerStorage
{
    explicit HandlerStorage(size_t size) : storage(size) {}
    std::vector<uint8_t> storage;
};

// Collects the blocks a handler sees, and can refuse after a number of bytes.
class CollectingHandler : private HandlerStorage, public WebRequest::DownloadHandler
{
public:
    // Bases are built in the order of the class's base list, so the storage is ready when the span
    // is taken from it. The default limit is the largest size_t, which in practice means the
    // handler does not refuse.
    explicit CollectingHandler(size_t bufferSize, size_t refuseAfter = SIZE_MAX)
        : HandlerStorage(bufferSize), DownloadHandler(std::span<uint8_t>(storage)), m_RefuseAfter(refuseAfter)
    {
    }

    Bytes received;
    size_t largestBlock = 0;

protected:
    // Returning false stops the transfer. The block is stored before the limit is tested, so the
    // block that reaches the limit is still kept: with a limit of 4096, a first block of 4096
    // bytes is collected and then refused.
    bool ReceiveData(const uint8_t* data, int dataLength) override
    {
        EXPECT_EQ(data, storage.data());  // blocks arrive in the handler's own buffer
        // Copied out because the same buffer is used again for the next block.
        received.insert(received.end(), data, data + dataLength);
        largestBlock = std::max(largestBlock, static_cast<size_t>(dataLength));
        return received.size() < m_RefuseAfter;
    }

private:
    size_t m_RefuseAfter;
};

// Shares one nginx and its two files across the whole suite, since starting a server for each test
// would be slow. Tests only read these members.
class WebRequestNginx : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Root = std::make_unique<TempDir>("kestrel-web");
        s_Small = PatternBytes(5000, 1);
        // The odd 123 bytes keep the length from being a multiple of the 1000-byte buffer used
        // below, so the last block is a partial one.
        s_Large = PatternBytes(6 * 1024 * 1024 + 123, 2);
        s_Root->Write("small.bin", s_Small);
        s_Root->Write("dir/large.bin", s_Large);
        // Started last, because it serves the directory that was just filled.
        s_Nginx = std::make_unique<NginxServer>(s_Root->Path());
    }
    static void TearDownTestSuite()
    {
        // The server goes before the directory it reads from.
        s_Nginx.reset();
        s_Root.reset();
    }
    // Runs after the locals of the test body are destroyed, so it also catches a destructor that
    // leaves its transfer registered.
    void TearDown() override { EXPECT_EQ(WebRequest::InFlightCount(), 0); }

    static std::unique_ptr<TempDir> s_Root;
    static std::unique_ptr<NginxServer> s_Nginx;
    static Bytes s_Small;
    static Bytes s_Large;
};
std::unique_ptr<TempDir> WebRequestNginx::s_Root;
std::unique_ptr<NginxServer> WebRequestNginx::s_Nginx;
Bytes WebRequestNginx::s_Small;
Bytes WebRequestNginx::s_Large;

}  // namespace

TEST_F(WebRequestNginx, GetKeepsTheBodyInMemory)
{
    WebRequest request(s_Nginx->Url("small.bin"));
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request.result(), WebRequest::Result::Success);
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.data(), s_Small);
    EXPECT_EQ(request.downloadedBytes(), s_Small.size());
    // The lower-case name finds the header, so the lookup ignores case, as HTTP header names
    // require.
    EXPECT_EQ(request.GetResponseHeader("content-length"), std::to_string(s_Small.size()));
    // A header that was not sent gives no value, which differs from a header with an empty value.
    EXPECT_EQ(request.GetResponseHeader("X-Missing"), std::nullopt);
}

TEST_F(WebRequestNginx, RangeHeaderAsksForTheRestOfTheFile)
{
    WebRequest request(s_Nginx->Url("small.bin"));
    request.SetRequestHeader("Range", "bytes=1000-");
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request.result(), WebRequest::Result::Success);
    EXPECT_EQ(request.responseCode(), 206);
    // The end position is inclusive: bytes 1000 to 4999 are the last 4000 of 5000.
    EXPECT_EQ(request.GetResponseHeader("Content-Range"), "bytes 1000-4999/5000");
    EXPECT_EQ(request.data(), Bytes(s_Small.begin() + 1000, s_Small.end()));
}

TEST_F(WebRequestNginx, ErrorStatusIsAProtocolErrorWithItsBody)
{
    WebRequest request(s_Nginx->Url("missing.bin"));
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    // The exchange itself completed, so this is not a connection error, and the body that came
    // with the status is still available.
    EXPECT_EQ(request.result(), WebRequest::Result::ProtocolError);
    EXPECT_EQ(request.responseCode(), 404);
    EXPECT_EQ(request.error(), "HTTP/1.1 404 Not Found");
    EXPECT_GT(request.downloadedBytes(), 0u);  // nginx's error page
}

TEST_F(WebRequestNginx, LargeFileArrivesInBlocksOfTheHandlersBuffer)
{
    auto handler = std::make_shared<CollectingHandler>(1000);
    WebRequest request(s_Nginx->Url("dir/large.bin"));
    request.SetDownloadHandler(handler);
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request.result(), WebRequest::Result::Success);
    EXPECT_EQ(request.downloadedBytes(), s_Large.size());
    // A custom handler takes the body over, so the request keeps no copy, although its byte
    // counter still runs.
    EXPECT_TRUE(request.data().empty());
    // No block exceeds the buffer, and at least one fills it completely.
    EXPECT_EQ(handler->largestBlock, 1000u);
    EXPECT_TRUE(handler->received == s_Large);
}

TEST_F(WebRequestNginx, HandlerThatRefusesStopsTheTransfer)
{
    auto handler = std::make_shared<CollectingHandler>(4096, 4096);
    WebRequest request(s_Nginx->Url("dir/large.bin"));
    request.SetDownloadHandler(handler);
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request.result(), WebRequest::Result::DataProcessingError);
    // One full buffer reaches the limit exactly, and the handler is not called again after
    // refusing.
    EXPECT_EQ(handler->received.size(), 4096u);
    EXPECT_LT(request.downloadedBytes(), s_Large.size());
}

TEST_F(WebRequestNginx, ManyRequestsAtOnceEachGetTheirOwnBody)
{
    std::vector<std::unique_ptr<WebRequest>> requests;
    for (int i = 0; i < 8; ++i)
    {
        requests.push_back(std::make_unique<WebRequest>(s_Nginx->Url(i % 2 ? "small.bin" : "dir/large.bin")));
        requests.back()->SendWebRequest();
    }
    // A request counts as in flight from the moment it is sent, before the first pump.
    EXPECT_EQ(WebRequest::InFlightCount(), 8);
    for (auto& request : requests)
    {
        // Pump is static and drives all requests together, so waiting for the first one also moves
        // the others; later turns of the loop may find theirs already done.
        ASSERT_TRUE(PumpUntilDone(*request));
    }
    for (int i = 0; i < 8; ++i)
    {
        // Uses the same odd and even split as the loop that sent them, so a body delivered to the
        // wrong request shows up as a mismatch.
        EXPECT_TRUE(requests[i]->data() == (i % 2 ? s_Small : s_Large)) << i;
    }
}

TEST_F(WebRequestNginx, DestroyingOrAbortingARunningRequestLetsGoOfIt)
{
    // Stalled answers, so neither transfer can finish before it is let go.
    FaultServer stalling;
    stalling.Route("/stall", FaultRoute(PatternBytes(100000, 3)).StallAfter(1000));
    auto running = std::make_unique<WebRequest>(stalling.Url("/stall"));
    running->SendWebRequest();
    WebRequest aborted(stalling.Url("/stall"));
    aborted.SendWebRequest();
    WebRequest::Pump();
    // Destroys a request in mid-transfer without aborting it first; the destructor has to take it
    // out of the shared set.
    running.reset();
    // Confirms that the transfer is still running; otherwise the abort below would prove nothing.
    ASSERT_FALSE(aborted.isDone());
    aborted.Abort();
    // Abort finishes the request at once, with no further pump.
    EXPECT_TRUE(aborted.isDone());
    EXPECT_EQ(aborted.result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(aborted.error(), "Request aborted");
    // Pumps once more so that any reference left to the destroyed or aborted request would be used
    // here.
    WebRequest::Pump();
    EXPECT_EQ(WebRequest::InFlightCount(), 0);

    // The transfers that were let go leave the next request unharmed.
    WebRequest after(s_Nginx->Url("small.bin"));
    after.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(after));
    EXPECT_EQ(after.data(), s_Small);
    // Ends the answers the server is still holding back, before it is destroyed.
    stalling.ReleaseStalls();
}

TEST_F(WebRequestNginx, SettingsAreRefusedOnceSent)
{
    WebRequest request(s_Nginx->Url("small.bin"));
    request.SendWebRequest();
    // Sending freezes the settings even though nothing has been pumped yet; sending twice is
    // refused in the same way.
    EXPECT_THROW(request.SetRequestHeader("Range", "bytes=1-"), Engine::EngineException);
    EXPECT_THROW(request.SetTimeout(3), Engine::EngineException);
    EXPECT_THROW(request.SendWebRequest(), Engine::EngineException);
    // Lets the request finish normally, which also shows that the refused calls did not disturb
    // it.
    ASSERT_TRUE(PumpUntilDone(request));
    // A line break inside a value would begin a new header line. This request has not been sent,
    // so the exception comes from the value alone.
    EXPECT_THROW(WebRequest("http://127.0.0.1/").SetRequestHeader("X-Bad", "a\r\nInjected: 1"),
                 Engine::EngineException);
}

TEST(WebRequestTls, SelfSignedServerIsRefused)
{
    TempDir root("kestrel-tls");
    root.Write("a.txt", "secret");
    NginxServer::Options options;
    options.tls = true;
    NginxServer nginx(root.Path(), options);
    WebRequest request(nginx.Url("a.txt"));
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    // The certificate is checked during the handshake, before any HTTP is exchanged, so the
    // failure counts as a connection error and no body exists.
    EXPECT_EQ(request.result(), WebRequest::Result::ConnectionError);
    EXPECT_NE(request.error(), "");
    EXPECT_TRUE(request.data().empty());
}

TEST(WebRequestProtocols, OnlyHttpAndHttpsAreFetchedOrFollowed)
{
    TempDir root("kestrel-proto");
    root.Write("target.txt", "reached");
    FaultServer server;
    server.Route("/target", FaultRoute({'o', 'k'}));
    server.Route("/to-http", FaultRoute({}, 302).Header("Location", server.Url("/target")));
    // The target file really exists and contains "reached", so the absence of that word below
    // shows that it was not read, not that it was missing.
    server.Route("/to-file", FaultRoute({}, 302).Header("Location", "file://" + (root / "target.txt")));

    WebRequest followed(server.Url("/to-http"));
    followed.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(followed));
    EXPECT_EQ(followed.result(), WebRequest::Result::Success);
    EXPECT_EQ(followed.responseCode(), 200);
    EXPECT_EQ(followed.text(), "ok");

    // Covers a redirect that leaves HTTP, a file URL given directly, and another network scheme.
    for (std::string url :
         {server.Url("/to-file"), "file://" + (root / "target.txt"), std::string("ftp://127.0.0.1/x")})
    {
        WebRequest refused(url);
        refused.SendWebRequest();
        // A refused scheme is reported through the result like other failures; sending it does not
        // throw.
        ASSERT_TRUE(PumpUntilDone(refused));
        EXPECT_EQ(refused.result(), WebRequest::Result::ConnectionError) << url;
        EXPECT_EQ(refused.text().find("reached"), std::string::npos) << url;
    }
}

TEST(WebRequestFaults, RefusedConnectionIsAConnectionError)
{
    WebRequest request("http://127.0.0.1:" + std::to_string(KestrelTest::FreeLoopbackPort()) + "/x");
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request.result(), WebRequest::Result::ConnectionError);
    EXPECT_NE(request.error(), "");
    // Zero means that no response arrived at all.
    EXPECT_EQ(request.responseCode(), 0);
}

TEST(WebRequestFaults, CutOrShortBodyIsAConnectionErrorAfterTheBytesThatCame)
{
    Bytes body = PatternBytes(100000, 3);
    FaultServer server;
    server.Route("/cut", FaultRoute(body).CutAfter(30000));
    // Announces 1000 bytes and delivers 500, so the client can only notice the loss by comparing
    // with the declared length.
    server.Route("/short", FaultRoute(Bytes(body.begin(), body.begin() + 500)).DeclareLength(1000));
    // The first pair is spelled out so that the compiler can deduce the type of the list.
    for (auto [path, got] : {std::pair<const char*, size_t>{"/cut", 30000}, {"/short", 500}})
    {
        WebRequest request(server.Url(path));
        request.SendWebRequest();
        ASSERT_TRUE(PumpUntilDone(request));
        EXPECT_EQ(request.result(), WebRequest::Result::ConnectionError) << path;
        // The status line arrived before the break, so 200 alone does not mean a complete body;
        // callers must look at result() first.
        EXPECT_EQ(request.responseCode(), 200) << path;
        // The bytes received before the failure are kept, and they are an exact prefix of the
        // body.
        EXPECT_EQ(request.data(), Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(got)))
            << path;
    }
}

TEST(WebRequestFaults, RangeRequestAnsweredWithTheWholeFileShowsStatus200)
{
    Bytes body = PatternBytes(3000, 4);
    FaultServer server;
    server.Route("/whole", FaultRoute(body).IgnoringRange());
    WebRequest request(server.Url("/whole"));
    request.SetRequestHeader("Range", "bytes=1000-");
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    // Status 200 instead of 206 is the sign that the body starts at byte 0. A caller resuming a
    // download must check it, or it would append the whole file to the part it already has.
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(request.data(), body);
    ASSERT_EQ(server.Requests().size(), 1u);
    // Shows that the range was really sent, so the full answer was the server's choice.
    EXPECT_EQ(server.Requests()[0].range, "bytes=1000-");
}

TEST(WebRequestFaults, StalledAnswerEndsWithTheLowSpeedTimeout)
{
    FaultServer server;
    // Silent from the start: libcurl averages speed over several seconds, so bytes before the
    // stall would only lengthen the test.
    server.Route("/stall", FaultRoute(PatternBytes(10000, 5)).StallAfter(0));
    WebRequest request(server.Url("/stall"));
    request.SetLowSpeedTimeout(1);
    request.SendWebRequest();
    // This deadline only guards the test; the request has to end earlier through its own low-speed
    // limit.
    ASSERT_TRUE(PumpUntilDone(request, std::chrono::seconds(20)));
    EXPECT_EQ(request.result(), WebRequest::Result::ConnectionError);
    EXPECT_EQ(request.downloadedBytes(), 0u);
    EXPECT_NE(request.error(), "");
    // The server is still holding its answer although the client has given up, so it is released
    // before destruction.
    server.ReleaseStalls();
}

TEST(WebRequestFaults, PostSendsItsBodyAndHeaders)
{
    FaultServer server;
    server.Route("/api", FaultRoute({'d', 'o', 'n', 'e'}));
    WebRequest request(server.Url("/api"), "POST");
    request.SetRequestHeader("Content-Type", "application/json");
    std::string json = "{\"k\":1}";
    // The body is handed over as raw bytes, so its format is known to the server only through the
    // Content-Type header.
    request.SetUploadData(Bytes(json.begin(), json.end()));
    request.SendWebRequest();
    ASSERT_TRUE(PumpUntilDone(request));
    EXPECT_EQ(request.text(), "done");
    // A non-const copy of the request log, which the header lookup by operator[] below needs.
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, json);
    EXPECT_EQ(seen[0].headers["Content-Type"], "application/json");
}
