// Signed requests on the wire against loopback servers: header order per kind, bodies and
// signatures as the server sees them, reply decoding, status handling, gzip, time-outs, refusals.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "support/ChannelTestSupport.h"
#include "support/FaultServer.h"
#include "support/HttpTestSupport.h"
#include "support/LoopbackPeer.h"

namespace OnlineTest
{
namespace
{

using KestrelTest::FaultRoute;
using KestrelTest::FaultServer;
using KTOV_Lumen::Slot::NetworkManager;
using KTOV_Lumen::Slot::SendMessageType;
using ::testing::HasSubstr;

// Reads one raw request from its own thread (so the header block is seen as sent), answers 200.
class RawHttpPeer
{
public:
    // The thread starts in the constructor body, when all members exist; m_Head is declared after
    // m_Thread and would not yet be built in an initializer. The thread keeps a pointer to this
    // object, so the object must stay where it is.
    RawHttpPeer()
    {
        m_Thread = std::thread(
            [this]
            {
                // On a time-out the thread ends with m_Head still empty. Headers() then returns an
                // empty list, and the test fails on its comparison and does not hang.
                if (!m_Peer.Accept(10000))
                    return;
                std::vector<uint8_t> bytes;
                std::string text;
                // Reading one byte at a time stops exactly at the blank line that ends the header
                // block. A body, if there is one, stays unread.
                while (text.find("\r\n\r\n") == std::string::npos)
                {
                    if (!m_Peer.ReadExactly(1, bytes, 10000))
                        return;
                    text.push_back(char(bytes.back()));
                }
                m_Head = text;
                // A length of 0 together with Connection: close makes this a complete answer, so
                // the client finishes without waiting for more.
                std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                m_Peer.Send(Vec(answer));
                // The peer gives the client up to two seconds to close its end first, so the
                // connection is not cut while the answer is still being read.
                m_Peer.WaitForEnd(2000);
            });
    }
    // Destroying a std::thread that is still joinable ends the program. Headers() may have joined
    // it already, hence the check.
    ~RawHttpPeer()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Peer.Port()) + "/api"; }
    // Header names in the order they were sent, with their values.
    std::vector<std::pair<std::string, std::string>> Headers()
    {
        // Joining is the only synchronisation here: the thread writes m_Head, and it may be read
        // once the thread has ended. A second call skips the join and parses the same text again.
        if (m_Thread.joinable())
            m_Thread.join();
        std::vector<std::pair<std::string, std::string>> headers;
        // Parsing starts after the request line. If nothing was received, find returns npos,
        // adding 2 wraps round to 1, and the loop ends at once because the text is empty.
        size_t at = m_Head.find("\r\n") + 2;
        while (at < m_Head.size())
        {
            size_t end = m_Head.find("\r\n", at);
            std::string line = m_Head.substr(at, end - at);
            at = end + 2;
            if (line.empty())
                break;
            // The line is split at its first colon, so a value with a colon of its own, such as a
            // host with a port, stays whole.
            size_t colon = line.find(':');
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            headers.emplace_back(line.substr(0, colon), value);
        }
        return headers;
    }

private:
    // The peer is declared before the thread and so outlives it on destruction, though the
    // destructor has joined the thread by then anyway.
    LoopbackPeer m_Peer;
    std::thread m_Thread;
    std::string m_Head;
};

std::vector<std::string> NamesOf(const std::vector<std::pair<std::string, std::string>>& headers)
{
    // The transport's own headers are not the request kind's.
    std::vector<std::string> names;
    for (const auto& h : headers)
    {
        // The names are compared with exact case and the remaining ones keep their sending order,
        // which is what the header test compares.
        if (h.first != "Host" && h.first != "Content-Length")
            names.push_back(h.first);
    }
    return names;
}

TEST_F(HttpTest, HeadersGoOutInTheOrderOfEachKind)
{
    struct Case
    {
        SendMessageType type;
        // Without a request id the requestId header is left out altogether, not sent empty.
        std::optional<std::string> rid;
        std::vector<std::string> names;
    };
    // The Log kind signs with a Nonce that follows Sign, while Login and Data send a Timestamp
    // before it. Offset and Token belong to Data alone. The value 7 is outside the named kinds and
    // gets nothing but Version.
    const Case cases[] = {
        {SendMessageType::Log, "rid-9", {"Version", "requestId", "Content-Type", "Accept", "Sign", "Nonce"}},
        {SendMessageType::Login,
         std::nullopt,
         {"Version", "Content-Type", "Accept", "Accept-Encoding", "Timestamp", "Sign"}},
        {SendMessageType::Data,
         "rid-10",
         {"Version", "requestId", "Content-Type", "Accept", "Accept-Encoding", "Timestamp", "Sign", "Offset",
          "Token"}},
        {SendMessageType(7), std::nullopt, {"Version"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        // The peer serves one request and then ends, so each case needs its own.
        RawHttpPeer peer;
        auto request = Make(c.type, "{\"a\":1}", peer.Url(), 5, "tk", c.rid);
        ASSERT_TRUE(SendAndFinish(request));
        auto headers = peer.Headers();
        auto names = NamesOf(headers);
        if (c.type == SendMessageType(7))
        {
            // No body and no further headers of ours; libcurl may add its default Accept.
            names.erase(std::remove(names.begin(), names.end(), "Accept"), names.end());
            names.erase(std::remove(names.begin(), names.end(), "Content-Type"), names.end());
        }
        EXPECT_EQ(names, c.names);
        // The placeholder text makes an absent header show up as a readable mismatch, where an
        // empty string could pass for an empty value.
        auto value = [&](const std::string& name)
        {
            for (const auto& h : headers)
                if (h.first == name)
                    return h.second;
            return std::string("(missing)");
        };
        EXPECT_EQ(value("Version"), "1.0.0");
        if (c.type == SendMessageType::Log)
        {
            EXPECT_EQ(value("Content-Type"), "application/json");
            EXPECT_EQ(value("Accept"), "application/json");
        }
        if (c.type == SendMessageType::Data || c.type == SendMessageType::Login)
        {
            EXPECT_EQ(value("Content-Type"), "application/x-protobuf;charset=UTF-8");
            EXPECT_EQ(value("Accept-Encoding"), "gzip, deflate, br");
        }
        // 5 and "tk" are the offset and token passed to Make for every case, but they appear on
        // the wire for this kind.
        if (c.type == SendMessageType::Data)
        {
            EXPECT_EQ(value("Offset"), "5");
            EXPECT_EQ(value("Token"), "tk");
        }
    }
}

TEST_F(HttpTest, DataRequestBodyAndSignatureAreWhatTheServerChecks)
{
    FaultServer server;
    // The server sends the scrambled form, and the test later expects this text back, which covers
    // the client's unscrambling as well as its sending.
    const std::string reply = "\x08\x01\x12\x04pong";
    server.Route("/data", FaultRoute(Vec(RefScramble(reply))).Header("X-Trace", "t1"));
    // The literal is in two parts because a hex escape takes as many hex digits as follow it:
    // joined up, "\x03abc" would be read as one escape and not as a byte followed by three
    // letters.
    const std::string plain =
        "\x0A\x03"
        "abc\x10\x96\x01";
    auto request = Make(SendMessageType::Data, plain, server.Url("/data"), 88, "token-xyz", "rid-1");
    // These are the values a request has before anyone changes them; the stall test below shortens
    // its own time-out.
    EXPECT_EQ(request->ConnectTimeout(), 10);
    EXPECT_EQ(request->Timeout(), 10);
    EXPECT_TRUE(request->KeepAlive());
    EXPECT_EQ(request->url, server.Url("/data"));
    ASSERT_TRUE(SendAndFinish(request));

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, RefScramble(plain));
    // The signature covers the body as sent, after scrambling, along with the offset and the
    // token. Signing the plain bytes would not match what the server recomputes.
    EXPECT_EQ(seen[0].headers["Sign"], RefDataSign(seen[0].body, 88, "token-xyz"));
    EXPECT_EQ(seen[0].headers["Offset"], "88");
    EXPECT_EQ(seen[0].headers["Token"], "token-xyz");
    EXPECT_EQ(seen[0].headers["requestId"], "rid-1");
    // The sending time cannot be known exactly, so it is compared with the present time from the
    // same clock source, within 60000 of its units.
    int64_t t = std::stoll(seen[0].headers["Timestamp"]);
    EXPECT_NEAR(double(t), double(NetworkManager::GetTimeStamp()), 60000.0);

    EXPECT_EQ(outcome.path, "success");
    // The data is optional, so this check has to stop the test before the next line dereferences
    // it.
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(Str(*outcome.data), reply);
    // Reply headers arrive as one string, each written as name#value; with the semicolon closing
    // the entry.
    EXPECT_THAT(outcome.headers, HasSubstr("X-Trace#t1;"));
}

TEST_F(HttpTest, LoginAndLogRequestsAreSignedAsTheServerChecks)
{
    FaultServer server;
    server.Route("/login", FaultRoute(Vec(RefScramble("ok"))));
    server.Route("/log", FaultRoute(Vec("{\"ok\":true}")));
    ASSERT_TRUE(SendAndFinish(Make(SendMessageType::Login, "\x0A\x02hi", server.Url("/login"))));
    // The Login result is checked before the next send, because both requests report into the same
    // outcome.
    EXPECT_EQ(Str(*outcome.data), "ok");
    const std::string json = R"({"k":"v"})";
    ASSERT_TRUE(SendAndFinish(Make(SendMessageType::Log, json, server.Url("/log"))));
    // A Log reply reaches Lua as it came.
    EXPECT_EQ(outcome.path, "success");
    EXPECT_EQ(Str(*outcome.data), "{\"ok\":true}");

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, RefScramble("\x0A\x02hi"));
    // The expected signature is computed from the Timestamp header the server saw, so it is exact
    // and does not depend on the clock. The Log check does the same with the Nonce.
    EXPECT_EQ(seen[0].headers["Sign"], RefLoginSign(seen[0].body, std::stoll(seen[0].headers["Timestamp"])));
    EXPECT_EQ(seen[1].body, json);  // never scrambled
    EXPECT_EQ(seen[1].headers["Sign"], RefLogSign(json, seen[1].headers["Nonce"]));
}

TEST_F(HttpTest, GzipRepliesAreDecodedBeforeUnscrambling)
{
    FaultServer server;
    const std::string reply(3000, 'r');
    // The server scrambles first and compresses second, so the client has to undo them in reverse:
    // gunzip, then unscramble. The other order would hand compressed bytes to the unscrambler.
    server.Route("/gz", FaultRoute(Vec(Gzip(RefScramble(reply)))).Header("Content-Encoding", "gzip"));
    ASSERT_TRUE(SendAndFinish(Make(SendMessageType::Data, "x", server.Url("/gz"), 1, "t")));
    ASSERT_EQ(outcome.path, "success");
    EXPECT_EQ(Str(*outcome.data), reply);
}

TEST_F(HttpTest, StatusHandlingPerKind)
{
    struct Case
    {
        SendMessageType type;
        int status;
        std::string body;
        std::string path;
        std::optional<std::string> data;
    };
    // The same scrambled body goes out with 500, 502 and 404, so the expected data alone shows
    // which of them are unscrambled and which stay raw.
    const std::string scrambled = RefScramble("err-detail");
    const Case cases[] = {
        {SendMessageType::Data, 500, scrambled, "response", "err-detail"},
        {SendMessageType::Data, 502, scrambled, "response", scrambled},  // 502: raw
        {SendMessageType::Login, 404, scrambled, "response", "err-detail"},
        {SendMessageType::Log, 503, "{\"e\":1}", "response", "{\"e\":1}"},  // Log: raw
        {SendMessageType::Data, 200, "", "success", std::nullopt},          // empty reply: null
        {SendMessageType::Log, 200, "", "success", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        // The body and status of /s differ from case to case, so each one gets a new server, and
        // the log capture starts before the request is sent.
        FaultServer server;
        server.Route("/s", FaultRoute(Vec(c.body), c.status));
        LogCapture log;
        ASSERT_TRUE(SendAndFinish(Make(c.type, "q", server.Url("/s"), 0, "t")));
        EXPECT_EQ(outcome.path, c.path);
        if (c.path == "response")
        {
            EXPECT_EQ(outcome.status, c.status);
            EXPECT_EQ(outcome.key, "key-1");
            // Logged with status and length only.
            auto lines = log.Lines();
            ASSERT_FALSE(lines.empty());
            // The length is that of the body on the wire, not of the decoded text, and the body
            // itself does not appear in the line.
            EXPECT_EQ(lines.back(), "[NetworkManager] HTTP status " + std::to_string(c.status) + ", " +
                                        std::to_string(c.body.size()) + " bytes.");
        }
        // An expected nullopt means the callback received null, while "" means it received an
        // empty string. An empty Data reply gives the first and an empty Log reply the second.
        if (c.data)
        {
            ASSERT_TRUE(outcome.data);
            EXPECT_EQ(Str(*outcome.data), *c.data);
        }
        else
        {
            EXPECT_FALSE(outcome.data);
        }
    }
}

TEST_F(HttpTest, AnUndecodableReplyReachesTheResponseFailurePath)
{
    FaultServer server;
    // The status is 200, yet the reply goes down the failure path because it cannot be decoded.
    // The callback still gets the raw body, whereas the log line gives the reason without quoting
    // it.
    server.Route("/bad", FaultRoute(Vec("%%% not base64 %%%")));
    LogCapture log;
    ASSERT_TRUE(SendAndFinish(Make(SendMessageType::Data, "q", server.Url("/bad"), 0, "t")));
    EXPECT_EQ(outcome.path, "response");
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(Str(*outcome.data), "%%% not base64 %%%");
    auto lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines.back(), HasSubstr("is not valid Base64"));
    EXPECT_THAT(lines.back(), ::testing::Not(HasSubstr("%%%")));
}

// Without a success callback an answer reaches nobody: a success is no failure, and the response
// failure path belongs to requests that wait for an answer.
TEST_F(HttpTest, AnAnswerToARequestWithoutASuccessCallbackIsSilent)
{
    // The three statuses would otherwise take three routes: success, failure with a decoded body,
    // and failure with a raw body.
    for (int status : {200, 500, 502})
    {
        SCOPED_TRACE(status);
        FaultServer server;
        server.Route("/s", FaultRoute(Vec(RefScramble("fine")), status));
        // The last argument leaves out the success callback. The Finished state below shows that
        // the answer did arrive, so the empty path means silence and not an unfinished request.
        auto request = Make(SendMessageType::Data, "q", server.Url("/s"), 0, "t", std::nullopt, false);
        ASSERT_TRUE(SendAndFinish(request));
        EXPECT_EQ(request->State(), KTOV_Lumen::Slot::HttpRequestState::Finished);
        EXPECT_EQ(outcome.path, "");
    }
}

TEST_F(HttpTest, NoAnswerReachesRequestFailureWithTheStateName)
{
    FaultServer server;
    // Stalling after 0 bytes leaves the client waiting for the body, so the request can end only
    // through its time-out.
    server.Route("/stall", FaultRoute(Vec("never")).StallAfter(0));
    auto request = Make(SendMessageType::Data, "q", server.Url("/stall"), 0, "t");
    // The scripts' time-outs are 10 s; the test shortens this request's.
    request->SetTimeout(0.3);
    ASSERT_TRUE(SendAndFinish(request));
    EXPECT_EQ(outcome.path, "request");
    EXPECT_EQ(outcome.stateName, "TimedOut");
    EXPECT_EQ(outcome.key, "key-1");
    // The stalled answer is let go before the test moves on, as the same server and route are used
    // again for the abort.
    server.ReleaseStalls();

    // The holder descriptor keeps the port reserved with nothing accepting on it, so the
    // connection is refused and no other process can take the port. It stays open until the
    // request has finished.
    int holder = -1;
    int refusing = LoopbackPeer::RefusingPort(holder);
    ASSERT_TRUE(SendAndFinish(
        Make(SendMessageType::Log, "{}", "http://127.0.0.1:" + std::to_string(refusing) + "/x")));
    ::close(holder);
    EXPECT_EQ(outcome.path, "request");
    EXPECT_EQ(outcome.stateName, "Error");

    auto aborted = Make(SendMessageType::Log, "{}", server.Url("/stall"));
    // This request bypasses SendAndFinish, so the outcome is cleared by hand; otherwise the result
    // of the refused connection would still be there.
    outcome = Outcome();
    aborted->Send();
    aborted->Abort();
    // The callback for the aborted request has run by the time Pump returns, so the checks come
    // after it.
    KTOV_Lumen::Slot::HttpClient::Pump();
    EXPECT_EQ(outcome.path, "request");
    EXPECT_EQ(outcome.stateName, "Aborted");
}

TEST_F(HttpTest, RequestsThatWouldLeakOrInjectAreRefusedBeforeSending)
{
    struct Case
    {
        SendMessageType type;
        std::string url;
        std::string token;
        std::optional<std::string> rid;
    };
    // The first URL would carry a token over plain http to a host that is not loopback. The next
    // two put line breaks in a token and a request id, which would start a new header line on the
    // wire. The last has a scheme other than http or https.
    const Case cases[] = {
        {SendMessageType::Data, "http://game.example.invalid/data", "tok", std::nullopt},  // token over http
        {SendMessageType::Data, "https://127.0.0.1:1/data", "tok\r\nX-Evil: 1", std::nullopt},
        {SendMessageType::Log, "http://127.0.0.1:1/log", "", "rid\nX-Evil: 1"},
        {SendMessageType::Log, "ftp://127.0.0.1:1/log", "", std::nullopt},  // http and https only
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(SendAndFinish(Make(c.type, "q", c.url, 0, c.token, c.rid)));
        // A refusal reports the same path and state name as a refused connection, so callers
        // handle both in one place.
        EXPECT_EQ(outcome.path, "request");
        EXPECT_EQ(outcome.stateName, "Error");
    }
    // A Data request over http to a loopback host is allowed (the devserver and these tests).
    FaultServer server;
    server.Route("/d", FaultRoute(Vec(RefScramble("ok"))));
    // The host is given here by the name localhost, so the loopback exception is shown to cover
    // the name and not just a numeric address.
    ASSERT_TRUE(SendAndFinish(Make(SendMessageType::Data, "q",
                                   "http://localhost:" + std::to_string(server.Port()) + "/d", 0, "t")));
    EXPECT_EQ(outcome.path, "success");
}

}  // namespace
}  // namespace OnlineTest
