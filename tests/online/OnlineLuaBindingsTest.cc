// The online classes driven from Lua: the channel with Lua handlers against a loopback peer, the
// pools and the writer, and a signed request built and sent from Lua.
#include <gtest/gtest.h>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/online/OnlineTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "support/ChannelTestSupport.h"
#include "support/FaultServer.h"
#include "support/HttpTestSupport.h"
#include "support/LoopbackPeer.h"

namespace OnlineTest
{
namespace
{

// These tests drive the online classes from Lua source and check the outcome in C++. SetUp
// registers the engine and online types in one LuaEnv; the tests then run Lua chunks that keep
// their results in Lua globals, which Eval and RunUntil read back. Network work advances only
// while a test pumps it, so the channel test loops through RunUntil and the request test through
// HttpClient's Pump and Wait. What goes over the wire is compared with frames, signatures and
// scrambled text built by the support helpers.
class LuaOnline : public HttpTest
{
protected:
    void SetUp() override
    {
        HttpTest::SetUp();
        // The access key has to be in place before a request is built, because the signature test
        // compares the Sign header with one computed independently by RefDataSign.
        DataUtils::SetAccessKey(kAccessKey);
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Networks::RegisterOnlineTypes(lua);
    }

    // Prefixing "return" turns the expression into a chunk with a result, and at(0) takes the
    // first value, so an expression with several results yields just that one.
    template <class T>
    T Eval(const std::string& expression)
    {
        return env.DoString("return " + expression).at(0).As<T>();
    }

    // Runs chunk (which pumps) until condition (a Lua expression) holds, at most five seconds.
    bool RunUntil(const std::string& chunk, const std::string& condition)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            env.DoString(chunk);
            // The condition is tested after the chunk has run, so at least one pump takes place
            // even when the condition already holds.
            if (Eval<bool>(condition))
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // gtest builds a new fixture for each test, so Lua globals such as events or result do not
    // carry over from one test to the next.
    Script::LuaEnv env;
};

TEST_F(LuaOnline, ChannelDeliversToLuaHandlersOnlyInsideThePump)
{
    LoopbackPeer peer;
    // SendMessage is called before the host is set or Connect is called. The frame that the peer
    // reads later shows that the channel keeps the message until the connection is up.
    env.DoString(R"(
        events, packets = {}, {}
        net = CS.Networks.KtovTcpNetwork(1024, 256)
        net.OnConnect = function(sender, result, msg) events[#events + 1] = "connect " .. result .. " " .. msg end
        net.OnClosed = function(sender, result, msg) events[#events + 1] = "closed " .. result .. " " .. msg end
        net.ReceivePkgHandle = function(id, seq, payload) packets[#packets + 1] = {id, seq, payload} end
        net:SendMessage(77, 1, "from lua")
    )");
    env.DoString("net:SetHostPort('127.0.0.1', " + std::to_string(peer.Port()) + "); net:Connect()");
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(RunUntil("net:UpdateNetwork()", "#events >= 1"));
    EXPECT_EQ(Eval<std::string>("events[1]"), "connect 0 Connect successfully");
    EXPECT_TRUE(Eval<bool>("net:IsConnect()"));
    auto frame = peer.ReadFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, MakeFrame(77, 1, Bytes("from lua")));

    peer.Send(MakeFrame(40000, 9, Bytes("to lua")));
    ASSERT_TRUE(RunUntil("net:UpdateNetwork()", "#packets >= 1"));
    // The message id comes back as a signed 16-bit number: 40000 is above 32767, so Lua sees 40000
    // - 65536 = -25536.
    EXPECT_EQ(Eval<int>("packets[1][1]"), -25536);
    EXPECT_EQ(Eval<int>("packets[1][2]"), 9);
    EXPECT_EQ(Eval<std::string>("packets[1][3]"), "to lua");

    env.DoString("net:Close()");
    ASSERT_TRUE(RunUntil("net:UpdateNetwork()", "events[#events] == 'closed -5 Disconnected!'"));
    EXPECT_EQ(Eval<std::string>("net:DecryptData(net:EncryptData('abc'))"), "abc");
    EXPECT_EQ(Eval<int>("CS.Networks.KtovTcpNetwork.GetMessageConstLen()"), 16);
    EXPECT_EQ(Eval<int>("CS.Networks.SOCKSTAT.CONNECTED"), 2);
}

TEST_F(LuaOnline, PoolsAndWriterFromLua)
{
    // Lua strings stand in for byte arrays here. CopyFrom puts the four bytes of "abcd" at stream
    // offset 2, so three bytes from offset 2 are "abc" and two bytes from offset 3 are "bc".
    // ByteBuffer is little-endian, and a string carries a two-byte length first: "\5\0" before
    // "hello".
    env.DoString(R"(
        local pool = CS.CustomDataStruct.StreamBufferPool
        local b = pool.GetBuffer(12)
        assert(#b == 12 and b == string.rep("\0", 12))
        pool.RecycleBuffer(string.rep("x", 12))
        assert(pool.GetBuffer(12) == string.rep("\0", 12))
        assert(pool.DeepCopy(nil) == nil and pool.DeepCopy("") == "")
        local s = pool.GetStream(8, true, true)
        s:CopyFrom("abcd", 0, 2, 4)
        assert(pool.GetBuffer(s, 2, 3) == "abc")
        assert(s:ToArray(3, 2) == "bc")
        pool.RecycleStream(s)
        local ok, err = pcall(pool.GetBuffer, 0)
        assert(not ok and tostring(err):find("expectedSize must > 0!", 1, true))

        local w = CS.Net.ByteBuffer()
        w:WriteInt(1)
        w:WriteShort(2)
        assert(w:ToBytes() == "\1\0\0\0\2\0")
        local r = CS.Net.ByteBuffer("\5\0hello")
        assert(r:ReadString() == "hello")
        assert(CS.DataUtils.BytesToString("  hi \n") == "hi")
    )");
    // The checks are Lua asserts; a failing one raises out of DoString and ends the test before
    // this point.
    SUCCEED();
}

TEST_F(LuaOnline, SignedRequestBuiltAndSentFromLua)
{
    KestrelTest::FaultServer server;
    server.Route("/data", KestrelTest::FaultRoute(Vec(RefScramble("pong"))));
    env.SetGlobal("nm", manager);
    env.SetGlobal("url", server.Url("/data"));
    env.DoString(R"(
        result = nil
        local req = nm:CreateKTOV_LumenHTTPRequest("ping", CS.KTOV_Lumen.Slot.SendMessageType.Data, 3, "tok", "rid",
            function(data, headers) result = "ok " .. data end, url,
            function(state, key) result = "request " .. state .. " " .. key end,
            function(status, headers, data, key) result = "response " .. status end, "k1")
        assert(req.url == url and req.messageType == CS.KTOV_Lumen.Slot.SendMessageType.Data)
        req:Send()
    )");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A nil global reads as nullopt, so the loop goes on until one of the three Lua callbacks has
    // stored a text or ten seconds have passed.
    while (env.GetGlobal<std::optional<std::string>>("result") == std::nullopt &&
           std::chrono::steady_clock::now() < deadline)
    {
        KTOV_Lumen::Slot::HttpClient::Pump();
        KTOV_Lumen::Slot::HttpClient::Wait(20);
    }
    EXPECT_EQ(env.GetGlobal<std::string>("result"), "ok pong");
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers["Sign"], RefDataSign(seen[0].body, 3, "tok"));
    // The input is hexadecimal text: '0a' is the single byte 10, whose Base64 form is "Cg==".
    EXPECT_EQ(Eval<std::string>("nm:ToKtovBase64('0a')"), "Cg==");
}

}  // namespace
}  // namespace OnlineTest
