// The devserver's game channel peer against the client's own channel (KtovTcpNetwork, pumped on
// the test thread): echo, the login exchange, the faults, and the server's own frame checks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "RawClient.h"
#include "devserver/Server.h"
#include "kestrel/online/Netutils.h"
#include "support/ChannelTestSupport.h"

namespace DevServerTest
{
namespace
{

using DevServer::GameTcpServer;
using DevServer::TcpFault;
using OnlineTest::Bytes;
using OnlineTest::Event;
using OnlineTest::MakeFrame;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Serialized login message. The metadata keeps the given order, and passThrough is the text the
// server is expected to hand back unchanged in its reply.
std::vector<uint8_t> LoginRequest(const std::vector<std::string>& metadata, const std::string& uri,
                                  const std::string& passThrough = "")
{
    Netutils::RawPacket packet;
    for (const auto& entry : metadata)
    {
        packet.add_metadata(entry);
    }
    packet.mutable_rawany()->set_uri(uri);
    packet.mutable_rawany()->set_passthrough(passThrough);
    return Bytes(packet.SerializeAsString());
}

// The inherited channel is the client's side; pumping it on the test thread fills packets with
// received messages and events with connection changes. This class adds the server it talks to,
// and helpers that wait for one step at a time.
class GameChannelTest : public OnlineTest::ChannelTest
{
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        StartServer(DevServer::ServerOptions());
    }

    void TearDown() override
    {
        // The client's end goes first, so no channel is left connected to a server being
        // destroyed.
        channel.reset();
        server.reset();
    }

    void StartServer(const DevServer::ServerOptions& options)
    {
        // The old server is gone before the new one is made, so two never run together. A test may
        // call this again to replace the one from SetUp.
        server.reset();
        server = std::make_unique<DevServer::Server>(options);
        server->Start();
    }

    // Connects and pumps until the connect event; events then holds only that one.
    void Connect()
    {
        // The port is asked for on each connect, because StartServer may have put another server
        // in place.
        channel->SetHostPort("127.0.0.1", server->TcpPort());
        channel->Connect();
        ASSERT_TRUE(PumpUntil([&] { return !events.empty() && events.back().kind == "connect"; }));
        ASSERT_EQ(events.back(), (Event{"connect", 0, "Connect successfully"}));
        // With earlier events dropped, events[1] is the first thing that happens after this
        // connect, which the closing tests rely on.
        events = {events.back()};
    }

    // Sends one message and pumps until its reply (or an event) arrives.
    void Exchange(int msgId, int seq, const std::vector<uint8_t>& payload)
    {
        // Taken before sending, so the wait is for one packet more than there were, whatever
        // earlier exchanges left in the list.
        size_t before = packets.size();
        channel->SendMessage(msgId, seq, payload);
        ASSERT_TRUE(PumpPackets(before + 1));
    }

    std::unique_ptr<DevServer::Server> server;
};

TEST_F(GameChannelTest, EchoesMessagesItDoesNotKnowInOrder)
{
    // A fatal assertion inside a helper returns only from that helper. This wrapper ends the test
    // as well, and is needed around each Connect and Exchange.
    ASSERT_NO_FATAL_FAILURE(Connect());
    struct Case
    {
        int sentId;
        int receivedId;
        int seq;
        std::vector<uint8_t> payload;
    };
    // 40000 does not fit a signed 16-bit id and comes back as 40000 - 65536 = -25536, while the
    // sequence -3 keeps its sign. The login reply's id is echoed like an unknown one, since only
    // the request's id starts a login.
    const std::vector<Case> cases = {
        {77, 77, 1, Bytes("hello")},
        {5, 5, 2, {}},                                         // empty payload: a 20-byte frame
        {40000, -25536, -3, std::vector<uint8_t>(200, 0xA5)},  // ids come back as signed 16 bits
        {GameTcpServer::kLoginReplyId, GameTcpServer::kLoginReplyId, 4, Bytes("only 1001 is special")},
    };
    for (const Case& c : cases)
    {
        // All messages go out before any reply is pumped, so the replies can be matched by
        // position only if the server keeps the order.
        channel->SendMessage(c.sentId, c.seq, c.payload);
    }
    ASSERT_TRUE(PumpPackets(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(packets[i].msgId, cases[i].receivedId);
        EXPECT_EQ(packets[i].seq, cases[i].seq);
        EXPECT_EQ(packets[i].payload, cases[i].payload);
    }
    EXPECT_EQ(events.size(), 1u);  // only the connect
}

TEST_F(GameChannelTest, LoginExchangeAnswersWithATokenOnTheSameSequence)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The user is the second entry here, so the server must find it by its name and not by its
    // place.
    ASSERT_NO_FATAL_FAILURE(Exchange(GameTcpServer::kLoginRequestId, 9,
                                     LoginRequest({"device=x", "user=alice"}, "login", "ctx-1")));
    ASSERT_EQ(packets.back().msgId, GameTcpServer::kLoginReplyId);
    EXPECT_EQ(packets.back().seq, 9);
    Netutils::RawPacket reply;
    ASSERT_TRUE(
        reply.ParseFromArray(packets.back().payload.data(), static_cast<int>(packets.back().payload.size())));
    ASSERT_EQ(reply.metadata_size(), 2);
    EXPECT_EQ(reply.metadata(0), "user=alice");
    // The token is 32 lowercase hex digits and stands second, after the user; the HTTP tests read
    // it from the same place.
    EXPECT_THAT(reply.metadata(1), MatchesRegex("token=[0-9a-f]{32}"));
    EXPECT_EQ(reply.rawany().uri(), "netutils.NormalAck");
    EXPECT_EQ(reply.rawany().passthrough(), "ctx-1");

    // A second login is a new session.
    ASSERT_NO_FATAL_FAILURE(
        Exchange(GameTcpServer::kLoginRequestId, 10, LoginRequest({"user=alice"}, "login")));
    Netutils::RawPacket second;
    ASSERT_TRUE(second.ParseFromArray(packets.back().payload.data(),
                                      static_cast<int>(packets.back().payload.size())));
    ASSERT_EQ(second.metadata_size(), 2);
    // The same user gets a different token each time, so a token stands for one login and not for
    // a user.
    EXPECT_NE(second.metadata(1), reply.metadata(1));
}

TEST_F(GameChannelTest, RefusedLoginsAnswerAnErrorResponseInTheEnvelope)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    struct Case
    {
        const char* name;
        std::vector<uint8_t> request;
        int code;
        std::string passThrough;
    };
    // The single byte 0xFF announces a continuation that never comes, so it cannot be parsed and
    // there is no passThrough to return. The other requests parse, and their passThrough comes
    // back even though the login is refused.
    const std::vector<Case> cases = {
        {"not a RawPacket", {0xFF}, Netutils::MessageCastError, ""},
        {"another uri", LoginRequest({"user=alice"}, "logout", "ctx-2"), Netutils::NotImplement, "ctx-2"},
        {"no user", LoginRequest({"device=x"}, "login", "ctx-3"), Netutils::Unknown, "ctx-3"},
        {"empty user", LoginRequest({"user="}, "login"), Netutils::Unknown, ""},
        {"user with a control character", LoginRequest({"user=a\nb"}, "login"), Netutils::Unknown, ""},
    };
    int seq = 100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each request has its own sequence, 101 to 105, so a late reply to an earlier case cannot
        // pass for this one.
        ASSERT_NO_FATAL_FAILURE(Exchange(GameTcpServer::kLoginRequestId, ++seq, c.request));
        ASSERT_EQ(packets.back().msgId, GameTcpServer::kLoginReplyId);
        EXPECT_EQ(packets.back().seq, seq);
        Netutils::RawPacket reply;
        ASSERT_TRUE(reply.ParseFromArray(packets.back().payload.data(),
                                         static_cast<int>(packets.back().payload.size())));
        EXPECT_EQ(reply.metadata_size(), 0);
        // A refusal uses the same message id and envelope as a successful login. The uri tells
        // them apart, and the error itself is a second message serialized inside raw.
        EXPECT_EQ(reply.rawany().uri(), "netutils.ErrorResponse");
        EXPECT_EQ(reply.rawany().passthrough(), c.passThrough);
        Netutils::ErrorResponse error;
        ASSERT_TRUE(error.ParseFromString(reply.rawany().raw()));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.message().empty());
    }
}

TEST_F(GameChannelTest, CorruptFrameReachesTheClientAs99999AndTheConnectionStays)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The empty payload shows that a frame with no payload byte to damage still reaches the client
    // as a CRC error.
    for (const std::vector<uint8_t>& payload : {Bytes("abc"), std::vector<uint8_t>()})
    {
        SCOPED_TRACE(payload.size());
        // Armed before the message is sent, because the fault is applied to the reply.
        server->Tcp().ArmFault({TcpFault::Kind::CorruptFrame});
        ASSERT_NO_FATAL_FAILURE(Exchange(9, 4, payload));
        // The error id takes the place of the message's own id 9, while the sequence and the
        // payload's length survive.
        EXPECT_EQ(packets.back().msgId, Networks::KtovTcpNetwork::kCrcErrorMsgId);
        EXPECT_EQ(packets.back().seq, 4);
        ASSERT_EQ(packets.back().payload.size(), payload.size());
        if (!payload.empty())
        {
            // RC4 combines each byte with its key stream by XOR, so bits flipped on the wire are
            // flipped in the deciphered byte too: 'a', 0x61, becomes 0x9E.
            EXPECT_EQ(packets.back().payload[0], uint8_t('a' ^ 0xFF));  // deciphered, damaged
        }
        // The fault was once: the next reply is whole.
        ASSERT_NO_FATAL_FAILURE(Exchange(9, 5, payload));
        EXPECT_EQ(packets.back().msgId, 9);
        EXPECT_EQ(packets.back().payload, payload);
    }
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(channel->IsConnect());
}

TEST_F(GameChannelTest, BadLengthClosesTheClientWithMinus4)
{
    struct Case
    {
        int32_t length;
        const char* message;
    };
    // 5 and -4 are refused as lengths in themselves. INT32_MAX is a possible length but does not
    // fit the receive buffer, hence its other message. The result is -4 for all three.
    const std::vector<Case> cases = {
        {5, "invalid frame length 5"},
        {-4, "invalid frame length -4"},
        {INT32_MAX, "Receive from sever no enough buff size:256"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        ASSERT_NO_FATAL_FAILURE(Connect());
        TcpFault fault{TcpFault::Kind::BadLength};
        fault.badLength = c.length;
        server->Tcp().ArmFault(fault);
        channel->SendMessage(9, 1, Bytes("x"));
        // The two events are the connect and the close.
        ASSERT_TRUE(PumpEvents(2));
        EXPECT_EQ(events[1].kind, "closed");
        EXPECT_EQ(events[1].result, -4);
        EXPECT_THAT(events[1].msg, HasSubstr(c.message));
        EXPECT_FALSE(channel->IsConnect());
        // The channel already reports that it is not connected; it is still closed here before the
        // next round connects it again.
        channel->Close();
    }
}

TEST_F(GameChannelTest, CloseFaultGivesMinus3AndANewConnectionWorks)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    server->Tcp().ArmFault({TcpFault::Kind::Close});
    channel->SendMessage(9, 1, Bytes("x"));
    ASSERT_TRUE(PumpEvents(2));
    // An orderly end by the server reads as 0 bytes and gives -3, distinct from the -4 of a bad
    // length.
    EXPECT_EQ(events[1], (Event{"closed", -3, "receive from server 0 bytes,closed it"}));
    EXPECT_TRUE(packets.empty());
    channel->Close();

    // The same channel object is used again, and the fault is spent, so the echo is whole.
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(Exchange(9, 2, Bytes("again")));
    EXPECT_EQ(packets.back().payload, Bytes("again"));
}

TEST_F(GameChannelTest, CommandLineFaultHitsTheNthReplyOfEveryConnection)
{
    const char* argv[] = {"kestrel-devserver", "--tcp-fault", "corrupt", "--tcp-fault-at", "2"};
    // Replaces the default server from SetUp, with the fault now coming from the options and not
    // from ArmFault.
    StartServer(DevServer::ServerOptions::Parse(5, argv));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(Connect());
        // Empties the list so that indexes 0 to 2 are this round's replies.
        packets.clear();
        for (int seq = 1; seq <= 3; ++seq)
        {
            ASSERT_NO_FATAL_FAILURE(Exchange(7, seq, Bytes("m")));
        }
        EXPECT_EQ(packets[0].msgId, 7);
        // Replies are counted anew on each connection. Counted over the server's life, the second
        // round's would be 4 to 6 and none would be hit.
        EXPECT_EQ(packets[1].msgId, Networks::KtovTcpNetwork::kCrcErrorMsgId);
        EXPECT_EQ(packets[2].msgId, 7);
        channel->Close();
    }
}

// Frames written by hand (the test's own RC4 and zlib's CRC): the server reads the wire format,
// not just what the client's code writes, and answers with it.
TEST_F(GameChannelTest, ServerFramesMatchTheWireFormatAndBadCrcIsDropped)
{
    RawClient client(server->TcpPort());
    ASSERT_TRUE(client.Connected());
    std::vector<uint8_t> damaged = MakeFrame(3, 1, Bytes("damaged"));
    // One bit is flipped and the length field is left alone, so the server still finds where the
    // next frame starts.
    damaged[22] ^= 0x01;
    // Both frames go out in one piece, so the server has to cut them apart itself.
    client.Send(OnlineTest::Concat(damaged, MakeFrame(3, 2, Bytes("whole"))));
    auto reply = client.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, MakeFrame(3, 2, Bytes("whole")));  // the damaged frame got no answer
}

TEST_F(GameChannelTest, ServerClosesOnALengthItCannotCut)
{
    // A length too short, a negative one, and the first one past the limit. The values are 64-bit
    // so that the limit plus one is held without overflow.
    for (int64_t length : {int64_t{5}, int64_t{-1}, GameTcpServer::kMaxFrameLength + 1})
    {
        SCOPED_TRACE(length);
        RawClient client(server->TcpPort());
        ASSERT_TRUE(client.Connected());
        std::vector<uint8_t> bytes;
        // The cast keeps the low 32 bits: 5 is written as 00 00 00 05 and -1 as FF FF FF FF.
        OnlineTest::PutBe(bytes, static_cast<uint32_t>(length), 4);
        // Zeros follow the length, so the server has more than the bare length field to read.
        bytes.resize(24, 0);
        client.Send(bytes);
        EXPECT_TRUE(client.WaitForEnd());
    }
    // The server is still there for the next client.
    RawClient client(server->TcpPort());
    client.Send(MakeFrame(3, 1, Bytes("ok")));
    auto reply = client.ReadFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, MakeFrame(3, 1, Bytes("ok")));
}

TEST_F(GameChannelTest, WithoutTheAccessKeyConnectionsAreClosed)
{
    DataUtils::ClearDeploymentSettings();
    RawClient client(server->TcpPort());
    // The system can complete the connection before the server looks at it, so connecting succeeds
    // and the refusal shows only as the end of the connection.
    ASSERT_TRUE(client.Connected());
    EXPECT_TRUE(client.WaitForEnd());
}

}  // namespace
}  // namespace DevServerTest
