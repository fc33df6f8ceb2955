// WebManager against a loopback server: the retry waits on the frame clock and their log lines, which
// failures are retried for GET and for POST, raw POST bodies, the body cap, the URL in the log, and
// the Lua export.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/web/WebRequest.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/ShellTypes.h"
#include "kestrel/shell/WebManager.h"
#include "support/FaultServer.h"
#include "support/ShellTest.h"

namespace ShellTest
{
namespace
{

using KestrelTest::FaultRoute;
using KestrelTest::FaultServer;
using KTOV_Lumen::Slot::ResponseData;
using KTOV_Lumen::Slot::WebManager;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bytes = std::vector<uint8_t>;
using Type = WebManager::ResponseType;

// A loopback port bound but never listening: every connection to it is refused at once.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_Socket < 0 || ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            throw std::runtime_error("RefusingPort: cannot bind a loopback port");
        }
        m_Port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(m_Socket); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }

private:
    int m_Socket = -1;
    int m_Port = 0;
};

// What one request's callback received, when each attempt was sent on the frame clock, and when
// each line was logged while frames played (a failed attempt's retry or final error).
struct Outcome
{
    int calls = 0;
    std::shared_ptr<ResponseData> response;
    std::vector<float> sends;
    std::vector<float> logged;

    WebManager::ResponseCallback Callback()
    {
        return [this](const std::shared_ptr<ResponseData>& r)
        {
            ++calls;
            response = r;
        };
    }
};

class WebManagerTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        web = Engine::GameObject::Create("Web")->AddComponent<WebManager>();
    }

    void Get(Outcome& run, const std::string& url, Type type = Type::TEXT)
    {
        run.sends.push_back(Engine::Time::unscaledTime());
        web->Get(url, run.Callback(), type);
    }

    void Post(Outcome& run, const std::string& url, Bytes data, Type type = Type::TEXT)
    {
        run.sends.push_back(Engine::Time::unscaledTime());
        web->Post(url, std::move(data), run.Callback(), type);
    }

    // Plays frames of delta seconds, waiting on the network between them, until done holds;
    // records the frame time of every attempt sent meanwhile.
    bool PlayUntil(Outcome& run, const std::function<bool()>& done, float delta = 0.05f)
    {
        for (int frame = 0; frame < 4000 && !done(); ++frame)
        {
            const int before = Engine::WebRequest::InFlightCount();
            const size_t linesBefore = Lines().size();
            Engine::WebRequest::WaitForNetwork(20);
            player().Tick(delta);
            if (Engine::WebRequest::InFlightCount() > before)
            {
                run.sends.push_back(Engine::Time::unscaledTime());
            }
            run.logged.insert(run.logged.end(), Lines().size() - linesBefore, Engine::Time::unscaledTime());
        }
        return done();
    }

    bool Finish(Outcome& run, float delta = 0.05f)
    {
        return PlayUntil(
            run, [&run] { return run.calls > 0; }, delta);
    }

    std::vector<std::string> Lines() { return Messages(Engine::LogType::Log); }

    FaultServer server;
    WebManager* web = nullptr;
};

TEST_F(WebManagerTest, AGetThatKeepsFailingIsTriedFiveTimesWithTheWaitsBetween)
{
    server.Route("/busy", FaultRoute(Bytes{'n', 'o'}, 503));
    Outcome run;
    Get(run, server.Url("/busy"));
    ASSERT_TRUE(Finish(run));

    const std::string error = "HTTP/1.1 503 Service Unavailable";
    EXPECT_THAT(Lines(),
                ElementsAre("Get = " + server.Url("/busy"), "retry wait = 1lastError = " + error,
                            "retry wait = 2lastError = " + error, "retry wait = 3lastError = " + error,
                            "retry wait = 5lastError = " + error, "error = " + error));
    EXPECT_EQ(run.calls, 1);
    ASSERT_NE(run.response, nullptr);
    EXPECT_EQ(run.response->error, error);
    EXPECT_FALSE(run.response->text().has_value());
    EXPECT_FALSE(run.response->data().has_value());
    EXPECT_EQ(server.Requests().size(), 5u);

    // Each wait runs on the frame clock from the frame that saw the failure to the next attempt,
    // give or take a frame; how many frames the answer itself takes depends on the machine.
    ASSERT_EQ(run.sends.size(), 5u);
    ASSERT_EQ(run.logged.size(), 5u);
    const int waits[] = {1, 2, 3, 5};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GE(run.sends[i + 1] - run.sends[i], static_cast<float>(waits[i]));
        const float wait = run.sends[i + 1] - run.logged[i];
        EXPECT_GE(wait, static_cast<float>(waits[i]) - 0.06f);
        EXPECT_LE(wait, static_cast<float>(waits[i]) + 0.06f);
    }
    EXPECT_GE(Engine::Time::unscaledTime() - run.sends[0], 11.0f);
    // No more attempts and no second callback come later.
    Frames(200, 0.1f);
    EXPECT_EQ(server.Requests().size(), 5u);
    EXPECT_EQ(run.calls, 1);
}

TEST_F(WebManagerTest, AFailedFirstAttemptThenASuccessWaitsOnceAndHandsOverTheBody)
{
    server.Route("/once", FaultRoute(Bytes{}, 500));
    Outcome run;
    // The query and the user information stay out of the log.
    const std::string url =
        "http://me:secret@127.0.0.1:" + std::to_string(server.Port()) + "/once?token=abc#top";
    Get(run, url);
    ASSERT_TRUE(PlayUntil(run, [this] { return Lines().size() == 2; }));
    server.Route("/once", FaultRoute(Bytes{'h', 'i', '!'}));
    ASSERT_TRUE(Finish(run));

    EXPECT_THAT(Lines(),
                ElementsAre("Get = " + server.Url("/once"),
                            "retry wait = 1lastError = HTTP/1.1 500 Internal Server Error", "response: hi!"));
    EXPECT_EQ(run.calls, 1);
    EXPECT_EQ(run.response->text(), "hi!");
    EXPECT_FALSE(run.response->data().has_value());
    EXPECT_FALSE(run.response->error.has_value());
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1].method, "GET");
    EXPECT_EQ(server.Requests()[1].path, "/once");
}

TEST_F(WebManagerTest, APostCarriesItsRawBytesAndComesBackAsBytes)
{
    const Bytes body{0x00, 0xFF, 0x10, 'a'};
    server.Route("/post", FaultRoute(body));
    const Bytes sent{'x', 0x00, 0x80, 0xFE, '\n'};
    Outcome run;
    Post(run, server.Url("/post"), sent, Type::BYTE_ARRAY);
    ASSERT_TRUE(Finish(run));

    EXPECT_THAT(Lines(), ElementsAre("Post = " + server.Url("/post"), "response: AP8QYQ=="));
    EXPECT_EQ(run.response->data(), body);
    EXPECT_FALSE(run.response->text().has_value());
    EXPECT_FALSE(run.response->error.has_value());
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "POST");
    EXPECT_EQ(server.Requests()[0].body, std::string(sent.begin(), sent.end()));
}

// An answer with an error status may mean the server acted on a POST: only a POST that got no
// answer at all is sent again. A body over the cap would come again just as large.
TEST_F(WebManagerTest, WhichFailuresAreTriedAgain)
{
    RefusingPort refusing;
    server.Route("/err", FaultRoute(Bytes{}, 500));
    server.Route("/big", FaultRoute(Bytes(100, 'b')));
    struct Case
    {
        const char* name;
        bool post;
        std::string url;
        size_t attempts;
        std::string error;  // empty: whatever libcurl says about the refused connection
    };
    const std::vector<Case> cases{
        {"GET refused", false, refusing.Url("/r"), 5, ""},
        {"POST refused", true, refusing.Url("/r"), 5, ""},
        {"POST answered with an error", true, server.Url("/err"), 1, "HTTP/1.1 500 Internal Server Error"},
        {"GET of a body over the cap", false, server.Url("/big"), 1,
         "The response body is larger than 16 bytes."},
        {"POST of a body over the cap", true, server.Url("/big"), 1,
         "The response body is larger than 16 bytes."},
    };
    web->maxResponseBodySize = 16;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearLog();
        Outcome run;
        c.post ? Post(run, c.url, Bytes{'p'}) : Get(run, c.url);
        ASSERT_TRUE(Finish(run, 0.25f));
        EXPECT_EQ(run.sends.size(), c.attempts);
        EXPECT_EQ(run.calls, 1);
        ASSERT_TRUE(run.response->error.has_value());
        if (c.error.empty())
        {
            EXPECT_THAT(*run.response->error, ::testing::HasSubstr("127.0.0.1"));
        }
        else
        {
            EXPECT_EQ(*run.response->error, c.error);
        }
        std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), c.attempts + 1);
        EXPECT_EQ(lines.back(), "error = " + *run.response->error);
        EXPECT_FALSE(run.response->text().has_value());
    }
}

TEST_F(WebManagerTest, OnlyWebUrlsAreSentAndTheCallbackStillComesInALaterFrame)
{
    for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "127.0.0.1/x", ""})
    {
        SCOPED_TRACE(url);
        ClearLog();
        Outcome run;
        Get(run, url);
        EXPECT_EQ(run.calls, 0);
        Frames(1);
        EXPECT_EQ(run.calls, 1);
        EXPECT_EQ(run.response->error, "Only http and https URLs are supported.");
        EXPECT_THAT(Lines(), ElementsAre("Get = " + url, "error = Only http and https URLs are supported."));
    }
    EXPECT_EQ(Engine::WebRequest::InFlightCount(), 0);
}

TEST_F(WebManagerTest, AnAttemptEndsAfterTheTimeoutAndAnErrorOfTheCallbackIsLogged)
{
    server.Route("/slow", FaultRoute(Bytes(10, 's')).StallAfter(0));
    web->timeout = 1;
    Outcome run;
    Get(run, server.Url("/slow"));
    ASSERT_TRUE(PlayUntil(run, [this] { return Lines().size() == 2; }));
    EXPECT_THAT(Lines()[1], ::testing::StartsWith("retry wait = 1lastError = "));
    server.ReleaseStalls();
    server.Route("/slow", FaultRoute(Bytes{'o', 'k'}));

    bool called = false;
    web->Get(
        server.Url("/slow"),
        [&called](const std::shared_ptr<ResponseData>&)
        {
            called = true;
            throw std::runtime_error("callback broke");
        },
        Type::TEXT);
    ASSERT_TRUE(PlayUntil(run, [&] { return called && run.calls > 0; }));
    EXPECT_EQ(run.response->text(), "ok");
    EXPECT_THAT(Messages(Engine::LogType::Exception), ElementsAre(::testing::HasSubstr("callback broke")));
}

TEST_F(WebManagerTest, LuaSendsAndReceivesThroughTheExport)
{
    server.Route("/lua", FaultRoute(Bytes{'l', 'u', 'a'}));
    server.Route("/bin", FaultRoute(Bytes{0x00, 0x01}));
    Script::LuaEnv env;
    {
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        RegisterShellTypes(lua);
    }
    env.SetGlobal("web", web);
    env.SetGlobal("url", server.Url("/lua"));
    env.SetGlobal("bin", server.Url("/bin"));
    env.DoString(R"(
        local Type = CS.KTOV_Lumen.Slot.WebManager.ResponseType
        web.timeout = 5
        web:Get(url, function(r) got = {r.text, r.data, r.error} end, Type.TEXT)
        web:Post(bin, "a\0b", function(r) posted = {r.text, r.data} end, Type.BYTE_ARRAY)
        web:Get(url, nil, Type.TEXT)
    )");
    Outcome run;
    ASSERT_TRUE(PlayUntil(run,
                          [&]
                          {
                              // The third request has no callback: wait until the server has seen it too.
                              return env.DoString("return got ~= nil and posted ~= nil").at(0).As<bool>() &&
                                     server.Requests().size() >= 3;
                          }));
    EXPECT_EQ(web->timeout, 5);
    EXPECT_EQ(env.DoString("return got[1]").at(0).As<std::string>(), "lua");
    EXPECT_TRUE(env.DoString("return got[2] == nil and got[3] == nil").at(0).As<bool>());
    EXPECT_EQ(env.DoString("return posted[2]").at(0).As<std::string>(), std::string("\0\1", 2));
    EXPECT_EQ(server.Requests().size(), 3u);
    for (const auto& seen : server.Requests())
    {
        if (seen.method == "POST")
        {
            EXPECT_EQ(seen.body, std::string("a\0b", 3));
        }
    }
    EXPECT_EQ(env.DoString("return CS.KTOV_Lumen.Slot.WebManager.ResponseType.BYTE_ARRAY").at(0).As<int>(),
              1);
}

}  // namespace
}  // namespace ShellTest
