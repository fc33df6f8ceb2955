// The game channel against a real loopback peer: framing both ways, cutting, CRC failures, bad
// lengths, the connect and close codes, and closing from inside a handler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/KtovRc4.h"
#include "kestrel/online/MessageQueue.h"
#include "kestrel/online/StreamBufferPool.h"
#include "support/ChannelTestSupport.h"
#include "support/LoopbackPeer.h"

namespace OnlineTest
{
namespace
{

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every frame opens with a 4-byte length that counts what follows it, so the whole frame is length
// + 4 bytes. The id comes next in bytes 4 and 5, high byte first, and the payload starts at byte
// 20.
TEST_F(ChannelTest, FramesWrittenMatchTheWireFormat)
{
    LoopbackPeer peer;
    // An ASSERT inside a helper only returns from that helper. The wrapper ends the test here too,
    // so a failed connect does not run on into reads from a missing peer.
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    channel->SendMessage(1201, 7, Bytes("hello, server"));
    channel->SendMessage(40000, -2, {});  // empty payload; 40000 fills the 16 bits
    auto first = peer.ReadFrame();
    auto second = peer.ReadFrame();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, MakeFrame(1201, 7, Bytes("hello, server")));
    // An empty payload: 20 bytes, length 16, CRC over the 10 header bytes only.
    ASSERT_EQ(second->size(), 20u);
    EXPECT_EQ(*second, MakeFrame(40000, -2, {}));
    // Byte 3 is the low byte of the length: 20 bytes in all less the 4 of the length field gives
    // 16.
    EXPECT_EQ((*second)[3], 16);
    // 40000 is 0x9C40, so the high byte 0x9C has to come before 0x40.
    EXPECT_EQ((*second)[4], 0x9C);
    EXPECT_EQ((*second)[5], 0x40);
}

// Sending takes ids as signed or unsigned 16-bit values, but receiving reads the two bytes as
// signed. An id of 32768 or more therefore comes back as id - 65536, and handlers must compare
// against the negative value.
TEST_F(ChannelTest, EchoedIdsComeBackSigned16Bits)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    peer.StartEcho();
    channel->SendMessage(40000, 3, Bytes("x"));
    channel->SendMessage(-32768, 4, Bytes("y"));
    channel->SendMessage(65535, 5, Bytes("z"));
    ASSERT_TRUE(PumpPackets(3));
    // 40000 - 65536 = -25536; in the same way 65535 comes back as -1, while -32768 already fits
    // and is unchanged.
    EXPECT_EQ(packets[0].msgId, -25536);
    EXPECT_EQ(packets[1].msgId, -32768);
    EXPECT_EQ(packets[2].msgId, -1);
    EXPECT_EQ(packets[0].payload, Bytes("x"));
    EXPECT_EQ(packets[2].seq, 5);
}

// The accepted ids run from -32768 to 65535, the union of the signed and unsigned 16-bit ranges.
// Cutting 70000 down to 16 bits would send it as 4464, a different message, so it is logged and
// not written.
TEST_F(ChannelTest, IdOutsideTheTwoByteFieldIsRefusedNotTruncated)
{
    LoopbackPeer peer;
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    channel->SendMessage(70000, 1, Bytes("lost"));
    channel->SendMessage(-32769, 1, Bytes("lost"));
    channel->SendMessage(5, 2, Bytes("kept"));
    // The first frame the peer sees is already the third message, which shows that the two refused
    // ones put no bytes on the wire and did not hold up the queue.
    auto frame = peer.ReadFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, MakeFrame(5, 2, Bytes("kept")));
    auto lines = log.Lines();
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l)
                            { return l.find("does not fit the 2-byte id field") != std::string::npos; }),
              2);
}

// SendMessage may be called before a host is set or a connection exists. The messages wait in the
// queue and keep their order, including relative to one added while the connect is still running.
TEST_F(ChannelTest, MessagesSentBeforeConnectAreWrittenInOrderOnceConnected)
{
    LoopbackPeer peer;
    for (int i = 0; i < 5; ++i)
    {
        channel->SendMessage(100 + i, i, Bytes("early " + std::to_string(i)));
    }
    channel->SetHostPort("127.0.0.1", peer.Port());
    channel->Connect();
    channel->SendMessage(200, 5, Bytes("while connecting"));
    ASSERT_TRUE(peer.Accept());
    for (int i = 0; i < 5; ++i)
    {
        auto frame = peer.ReadFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(*frame, MakeFrame(100 + i, i, Bytes("early " + std::to_string(i))));
    }
    auto last = peer.ReadFrame();
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, MakeFrame(200, 5, Bytes("while connecting")));
    // The peer has read all six frames before the first pump, so writing does not wait for the
    // connect event to be delivered by UpdateNetwork.
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(events[0], (Event{"connect", 0, "Connect successfully"}));
}

// Messages outlive the wait for a first connection but not a Close: what is still queued then must
// not turn up on the next connection, where the server would take it as part of a new session.
TEST_F(ChannelTest, MessagesQueuedWhenCloseStopsTheThreadsAreDropped)
{
    int holder = -1;
    // The helper hands back a descriptor in holder which the test owns and has to close itself.
    int refusing = LoopbackPeer::RefusingPort(holder);
    channel->SetHostPort("127.0.0.1", refusing);
    channel->Connect();
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(events[0], (Event{"closed", -3, "BeginConnect Error!"}));
    channel->SendMessage(1, 1, Bytes("dropped"));
    channel->Close();
    ::close(holder);

    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    channel->SendMessage(2, 2, Bytes("sent"));
    // Had message 1 survived the Close, it would be the first frame read here.
    auto frame = peer.ReadFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, MakeFrame(2, 2, Bytes("sent")));
}

TEST_F(ChannelTest, TwoFramesInOneReadAreDeliveredInOrderInOnePump)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    // Both frames go out in one Send so that they can reach the channel in a single read, which
    // then has to be cut at the first frame's length.
    peer.Send(Concat(MakeFrame(11, 1, Bytes("first")), MakeFrame(12, 2, Bytes("second"))));
    ASSERT_TRUE(PumpPackets(2));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].msgId, 11);
    EXPECT_EQ(packets[0].payload, Bytes("first"));
    EXPECT_EQ(packets[1].msgId, 12);
    EXPECT_EQ(packets[1].seq, 2);
    EXPECT_EQ(packets[1].payload, Bytes("second"));
}

// The frame is 20 + 25 = 45 bytes, sent as 2, 13 and 30. After the first write not even the length
// can be read, and after the second the header is still incomplete.
TEST_F(ChannelTest, SplitFrameIsDeliveredOnceWhenComplete)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    auto frame = MakeFrame(13, 9, Bytes("split across three writes"));
    // Cuts inside the length field, inside the header and inside the payload.
    std::vector<size_t> cuts = {2, 15, frame.size()};
    size_t from = 0;
    for (size_t cut : cuts)
    {
        peer.Send(std::span<const uint8_t>(frame).subspan(from, cut - from));
        from = cut;
        if (cut < frame.size())
        {
            // Pumping between the writes gives a partial frame the chance to be delivered too
            // early, which the check on packets would catch.
            for (int i = 0; i < 50; ++i) channel->UpdateNetwork();
            EXPECT_TRUE(packets.empty());
        }
    }
    ASSERT_TRUE(PumpPackets(1));
    // PumpPackets returns once the packet has arrived; the further pumps would bring out a second
    // delivery of the same frame.
    for (int i = 0; i < 50; ++i) channel->UpdateNetwork();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload, Bytes("split across three writes"));
}

// The limit is inclusive: a frame of 20 header bytes and kBuffer - 20 payload bytes fills the
// buffer to its last byte and is still accepted.
TEST_F(ChannelTest, FrameExactlyTheBufferSizeIsReceived)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    std::vector<uint8_t> payload(kBuffer - 20);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7);
    auto frame = MakeFrame(14, 1, payload);
    ASSERT_EQ(frame.size(), size_t(kBuffer));
    peer.Send(frame);
    // The second full-size frame only fits if the first has been taken out of the buffer
    // completely.
    peer.Send(frame);
    ASSERT_TRUE(PumpPackets(2));
    EXPECT_EQ(packets[0].payload, payload);
    EXPECT_EQ(packets[1].payload, payload);
    EXPECT_TRUE(channel->IsConnect());
}

// A payload of kBuffer - 19 makes the frame kBuffer + 1 bytes. The good frame in front of it must
// still reach the handler before the close is reported.
TEST_F(ChannelTest, FrameOneByteLargerThanTheBufferClosesWithMinus4)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    peer.Send(
        Concat(MakeFrame(15, 1, Bytes("before")), MakeFrame(16, 2, std::vector<uint8_t>(kBuffer - 19))));
    // PumpEvents counts the events since the list was last cleared, not new ones: events[0] is the
    // connect made by ConnectTo and events[1] is the close.
    ASSERT_TRUE(PumpEvents(2));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload, Bytes("before"));
    EXPECT_EQ(events[1],
              (Event{"closed", -4, "Receive from sever no enough buff size:" + std::to_string(kBuffer)}));
    EXPECT_FALSE(channel->IsConnect());
    EXPECT_TRUE(peer.WaitForEnd());
}

// The channel enciphers and checksums a payload in pieces; sizes around and past one piece show
// each piece going on from where the keystream of the one before ended.
TEST_F(ChannelTest, PayloadsLongerThanOnePieceMatchTheWireFormatBothWays)
{
    // The largest frame here is 40020 bytes, so the fixture's small buffer is replaced by one of
    // 65536.
    channel = MakeChannel(64 * 1024);
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    std::vector<std::vector<uint8_t>> payloads;
    // The first three sizes sit one below, at and one above 16384. With pieces of that size, 40000
    // takes two full pieces and a rest of 7232, so the keystream has to carry on twice.
    for (size_t size : {16383u, 16384u, 16385u, 20000u, 40000u})
    {
        std::vector<uint8_t> payload(size);
        // Adding the size to the pattern gives payloads of different lengths different bytes as
        // well, so a mix-up between frames shows up in the content.
        for (size_t i = 0; i < size; ++i) payload[i] = uint8_t(i * 31 + size);
        payloads.push_back(std::move(payload));
    }
    for (size_t k = 0; k < payloads.size(); ++k)
    {
        SCOPED_TRACE(payloads[k].size());
        channel->SendMessage(int(100 + k), int(k), payloads[k]);
        auto frame = peer.ReadFrame();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(*frame == MakeFrame(int(100 + k), int(k), payloads[k]));
    }
    // The five frames are sent back to back and come to 109252 bytes, more than the receive buffer
    // holds, so it has to be emptied and refilled on the way.
    for (size_t k = 0; k < payloads.size(); ++k)
    {
        peer.Send(MakeFrame(int(200 + k), int(k), payloads[k]));
    }
    ASSERT_TRUE(PumpPackets(payloads.size()));
    for (size_t k = 0; k < payloads.size(); ++k)
    {
        SCOPED_TRACE(payloads[k].size());
        EXPECT_EQ(packets[k].msgId, int(200 + k));
        EXPECT_TRUE(packets[k].payload == payloads[k]);
    }
}

// Small frames share pooled chunks on both sides, large ones travel alone: a burst that
// alternates the two, with sizes around the packing limit and more small frames than one chunk
// holds, keeps every frame whole and in order in both directions.
TEST_F(ChannelTest, BurstOfSmallAndLargeFramesKeepsItsOrderBothWays)
{
    channel = MakeChannel(256 * 1024);
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    // The packing limit applies to the whole frame, so the header is taken off to get the payload
    // size at which a frame is exactly at the limit.
    const size_t limit = Networks::MessageQueue::kPackLimit - Networks::KtovTcpNetwork::kHeaderLength;
    std::vector<size_t> sizes = {0, 1, limit - 1, limit, limit + 1, 3, 20000};
    for (int i = 0; i < 700; ++i) sizes.push_back(size_t(40 + i % 90));  // about two chunks' worth
    sizes.insert(sizes.end(), {limit + 1, 7, limit});
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<uint8_t> wire;
    for (size_t k = 0; k < sizes.size(); ++k)
    {
        std::vector<uint8_t> payload(sizes[k]);
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 7 + k);
        // The modulo keeps ids inside the positive signed 16-bit range however long the size list
        // grows. The sequence number is the plain index and identifies each frame.
        auto frame = MakeFrame(int(k % 30000), int(k), payload);
        wire.insert(wire.end(), frame.begin(), frame.end());
        payloads.push_back(std::move(payload));
    }
    for (size_t k = 0; k < payloads.size(); ++k) channel->SendMessage(int(k % 30000), int(k), payloads[k]);
    std::vector<uint8_t> written;
    // The written bytes are compared as one run against the expected frames joined together, so a
    // lost, repeated, torn or swapped frame makes the two differ.
    ASSERT_TRUE(peer.ReadExactly(wire.size(), written));
    EXPECT_TRUE(written == wire);

    peer.Send(wire);
    ASSERT_TRUE(PumpPackets(payloads.size()));
    ASSERT_EQ(packets.size(), payloads.size());
    for (size_t k = 0; k < payloads.size(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(packets[k].seq, int(k));
        EXPECT_TRUE(packets[k].payload == payloads[k]);
    }
}

// A CRC mismatch does not end the connection. The frame is passed on under id 99999, which no
// 2-byte id can produce, and its sequence number is kept so that a waiting request can still be
// matched to it.
TEST_F(ChannelTest, FlippedPayloadByteIsDeliveredAs99999WithTheSameSequence)
{
    LoopbackPeer peer;
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    auto payload = Bytes("secret-token-abc");
    auto frame = MakeFrame(17, 4242, payload);
    // Byte 20 is the first payload byte, so this flips one bit in the fourth enciphered byte and
    // leaves the header and its length as they were.
    frame[20 + 3] ^= 0x01;
    peer.Send(frame);
    // An intact frame behind the damaged one shows that the receiver still finds the next frame
    // boundary.
    peer.Send(MakeFrame(18, 4243, Bytes("intact")));
    ASSERT_TRUE(PumpPackets(2));
    EXPECT_EQ(packets[0].msgId, 99999);
    EXPECT_EQ(packets[0].seq, 4242);
    auto damaged = payload;
    damaged[3] ^= 0x01;  // RC4 is a stream cipher: the flip lands on the same plain byte
    EXPECT_EQ(packets[0].payload, damaged);
    EXPECT_EQ(packets[1].msgId, 18);
    EXPECT_TRUE(channel->IsConnect());

    std::vector<std::string> crcLines;
    for (const auto& line : log.Lines())
    {
        if (line.find("CrcError!") != std::string::npos)
            crcLines.push_back(line);
    }
    ASSERT_EQ(crcLines.size(), 1u);
    EXPECT_THAT(crcLines[0], HasSubstr("msgID = 17"));
    EXPECT_THAT(crcLines[0], HasSubstr("recvIndex = 4242"));
    // The logged length is the value of the length field: 16 payload bytes + 16 = 32.
    EXPECT_THAT(crcLines[0], HasSubstr("sendLen = 32"));
    // Never the payload, plain or as Base64.
    EXPECT_THAT(crcLines[0], ::testing::Not(HasSubstr("secret")));
    EXPECT_THAT(crcLines[0], ::testing::Not(HasSubstr("strBase64")));
}

// The smallest valid length is 16, that of an empty payload. Anything lower is reported as invalid
// and anything too large as a lack of buffer, both with code -4.
TEST_F(ChannelTest, BadLengthFieldsCloseWithMinus4AndKeepEarlierFrames)
{
    struct Case
    {
        int64_t length;
        const char* text;
    };
    // The edges matter here: 15 is one below the minimum, -4 would make the whole frame 0 bytes
    // long, and adding 4 to 0x7FFFFFFF overflows a signed 32-bit int, yet it must still be
    // reported as too large.
    const Case cases[] = {
        {5, "Tcp receive package err : invalid frame length 5"},
        {-4, "Tcp receive package err : invalid frame length -4"},
        {0x7FFFFFFF, "Receive from sever no enough buff size:256"},
        {15, "Tcp receive package err : invalid frame length 15"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        // One channel serves all the cases, so both lists are emptied to let the indices below
        // start from this case's connect.
        packets.clear();
        events.clear();
        LoopbackPeer peer;
        ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
        std::vector<uint8_t> bad;
        // The cast through int32_t keeps the two's complement pattern, so -4 is sent as FF FF FF
        // FC.
        PutBe(bad, uint32_t(int32_t(c.length)), 4);
        // Filling up to 24 bytes puts more than a full header on the wire, so the channel is not
        // merely waiting for the rest of it.
        bad.resize(24, 0xEE);
        peer.Send(Concat(MakeFrame(19, 1, Bytes("valid")), bad));
        ASSERT_TRUE(PumpEvents(2));
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].payload, Bytes("valid"));
        EXPECT_EQ(events[1], (Event{"closed", -4, c.text}));
        EXPECT_FALSE(channel->IsConnect());
        EXPECT_TRUE(peer.WaitForEnd());  // the connection is over at once, not at Close
        // Close is still needed after a failure. It releases the socket and reports -5; without it
        // the next case's connect would report that -5 first and shift the indices.
        channel->Close();
        ASSERT_TRUE(PumpEvents(3));
        EXPECT_EQ(events[2], (Event{"closed", -5, "Disconnected!"}));
    }
}

// A frame that cannot fit the buffer ends the connection as soon as its length is read, not when
// more bytes fill the buffer: the peer may be waiting for an answer and send nothing more.
TEST_F(ChannelTest, LengthJustPastTheBufferClosesWithMinus4WhileThePeerStalls)
{
    // With past = 1 to 4 the length field runs from kBuffer - 3 to kBuffer. The length alone still
    // fits the buffer, but the frame with its 4 length bytes does not, so a check that forgot
    // those 4 would wait forever.
    for (int past = 1; past <= 4; ++past)
    {
        SCOPED_TRACE(past);
        events.clear();
        LoopbackPeer peer;
        ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
        std::vector<uint8_t> header;
        PutBe(header, uint32_t(kBuffer - 4 + past), 4);  // the whole frame is past bytes too long
        header.resize(20, 0);
        peer.Send(header);
        ASSERT_TRUE(PumpEvents(2));
        EXPECT_EQ(events[1],
                  (Event{"closed", -4, "Receive from sever no enough buff size:" + std::to_string(kBuffer)}));
        EXPECT_TRUE(peer.WaitForEnd());
        EXPECT_TRUE(packets.empty());
        channel->Close();
        ASSERT_TRUE(PumpEvents(3));
    }
}

// The end of a connection has two steps: the peer's close gives -3 and status CLOSED but keeps the
// socket, and the local Close then releases it and reports -5.
TEST_F(ChannelTest, PeerCloseGivesMinus3AndClosedStatus)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    peer.CloseConnection();
    ASSERT_TRUE(PumpEvents(2));
    EXPECT_EQ(events[1], (Event{"closed", -3, "receive from server 0 bytes,closed it"}));
    EXPECT_FALSE(channel->IsConnect());
    EXPECT_EQ(channel->Status(), Networks::SOCKSTAT::CLOSED);
    // The socket is still there until the scripts close it.
    EXPECT_GE(channel->ClientSocket(), 0);
    channel->Close();
    ASSERT_TRUE(PumpEvents(3));
    EXPECT_EQ(events[2], (Event{"closed", -5, "Disconnected!"}));
    EXPECT_EQ(channel->ClientSocket(), -1);
}

// A failed connect leaves something to close as well. The next Connect does that itself, so its
// handlers see -5 for the old attempt before the success of the new one.
TEST_F(ChannelTest, RefusedPortReportsBeginConnectErrorThenReconnectReportsDisconnectedFirst)
{
    int holder = -1;
    int refusing = LoopbackPeer::RefusingPort(holder);
    channel->SetHostPort("127.0.0.1", refusing);
    channel->Connect();
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(events[0], (Event{"closed", -3, "BeginConnect Error!"}));
    EXPECT_FALSE(channel->IsConnect());
    ::close(holder);

    LoopbackPeer peer;
    channel->SetHostPort("127.0.0.1", peer.Port());
    channel->Connect();
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(PumpEvents(3));
    EXPECT_EQ(events[1], (Event{"closed", -5, "Disconnected!"}));
    EXPECT_EQ(events[2], (Event{"connect", 0, "Connect successfully"}));
}

// The -5 event belongs to a socket that existed. With none, Close followed by Dispose has no
// effect the handlers can see.
TEST_F(ChannelTest, CloseWithoutEverConnectingReportsNothing)
{
    channel->Close();
    channel->Dispose();
    for (int i = 0; i < 10; ++i) channel->UpdateNetwork();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(channel->ClientSocket(), -1);
}

// Handlers run on the thread that pumps, so Close must not wait for something only that thread can
// do, and its own event has to go into the queue and not call the handler again from within.
TEST_F(ChannelTest, CloseInsideOnClosedDoesNotBlockAndReportsAtTheNextPump)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    onEvent = [this](const Event& e)
    {
        if (e.kind == "closed" && e.result == -3)
        {
            channel->Close();
            // Reported for the next pump, not delivered inside this one.
            EXPECT_EQ(events.size(), 2u);
        }
    };
    peer.CloseConnection();
    ASSERT_TRUE(PumpEvents(2));
    // Still the connect and the -3; had the -5 been delivered in the same pump there would be
    // three.
    EXPECT_EQ(events.size(), 2u);
    ASSERT_TRUE(PumpEvents(3));
    EXPECT_EQ(events[2], (Event{"closed", -5, "Disconnected!"}));
}

TEST_F(ChannelTest, CloseInsideOnConnectDoesNotBlock)
{
    LoopbackPeer peer;
    onEvent = [this](const Event& e)
    {
        if (e.kind == "connect")
            channel->Close();
    };
    channel->SetHostPort("127.0.0.1", peer.Port());
    channel->Connect();
    ASSERT_TRUE(peer.Accept());
    // This test does not go through ConnectTo, so the list starts empty and has to be checked
    // before back(), which is undefined on an empty vector.
    ASSERT_TRUE(PumpUntil([&] { return !events.empty() && events.back().result == -5; }));
    EXPECT_EQ(events.front(), (Event{"connect", 0, "Connect successfully"}));
    EXPECT_FALSE(channel->IsConnect());
    EXPECT_TRUE(peer.WaitForEnd());
}

// A local close cuts the receive off, so the receive thread usually reports its end first.
void ExpectClosedThenDisconnected(const std::vector<Event>& tail)
{
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.back(), (Event{"closed", -5, "Disconnected!"}));
    ASSERT_LE(tail.size(), 2u);
    if (tail.size() == 2)
    {
        EXPECT_EQ(tail[0].kind, "closed");
        EXPECT_TRUE(tail[0].result == -3 || tail[0].result == -4) << tail[0].result;
    }
}

TEST_F(ChannelTest, LocalCloseReportsTheReceiveEndThenDisconnected)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    channel->Close();
    EXPECT_FALSE(channel->IsConnect());
    // ConnectTo has already left the connect event in the list, so back() is valid from the first
    // check on.
    ASSERT_TRUE(PumpUntil([&] { return events.back().result == -5; }));
    ExpectClosedThenDisconnected({events.begin() + 1, events.end()});
    EXPECT_TRUE(peer.WaitForEnd());
}

// Connect on a live channel works as a Close followed by a new connect, so the handlers see the
// old connection end before the new one is announced.
TEST_F(ChannelTest, ConnectOnAConnectedChannelClosesThenConnectsAnew)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    channel->Connect();
    ASSERT_TRUE(peer.Accept());
    // Asking for three events keeps the first connect from being taken for the second: the least
    // possible is connect, -5, connect.
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 3 && events.back().kind == "connect"; }));
    EXPECT_EQ(events.back(), (Event{"connect", 0, "Connect successfully"}));
    // Cuts off the connect at each end and leaves only the events of the close between them.
    ExpectClosedThenDisconnected({events.begin() + 1, events.end() - 1});
    channel->SendMessage(3, 3, Bytes("on the new connection"));
    auto frame = peer.ReadFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, MakeFrame(3, 3, Bytes("on the new connection")));
}

// Close may overtake a connect that is still running. The attempt then finishes on its own and
// must neither install its socket in the channel nor report success after the -5.
TEST_F(ChannelTest, CloseDuringConnectDiscardsTheLateAttempt)
{
    LoopbackPeer peer;
    channel->SetHostPort("127.0.0.1", peer.Port());
    channel->Connect();
    channel->Close();
    EXPECT_FALSE(channel->IsConnect());
    // The kernel completes the handshake either way; the attempt's socket must still be closed.
    ASSERT_TRUE(peer.Accept());
    EXPECT_TRUE(peer.WaitForEnd());
    // The extra pumps give a late success event time to show up behind the -5.
    for (int i = 0; i < 100; ++i) channel->UpdateNetwork();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (Event{"closed", -5, "Disconnected!"}));
    EXPECT_FALSE(channel->IsConnect());
    EXPECT_EQ(channel->ClientSocket(), -1);
}

// Port 70000 is above 65535, so the attempt cannot even start. Such a failure goes to the connect
// handler with -4, whereas a refused connection goes to the closed handler with -3.
TEST_F(ChannelTest, ConnectFailingAtOnceReportsMinus4ToOnConnect)
{
    channel->SetHostPort("127.0.0.1", 70000);
    channel->Connect();
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(events[0].kind, "connect");
    EXPECT_EQ(events[0].result, -4);
    EXPECT_EQ(channel->Status(), Networks::SOCKSTAT::CLOSED);
}

// With the flag set, Close only reports -4 and changes nothing. A closed event therefore does not
// prove the connection is gone; IsConnect does.
TEST_F(ChannelTest, SkipClearSocketRefusesToCloseALiveConnection)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    channel->SetSkipClearSocket(true);
    channel->Close();
    ASSERT_TRUE(PumpEvents(2));
    EXPECT_EQ(events[1], (Event{"closed", -4, "Should close socket first!"}));
    EXPECT_TRUE(channel->IsConnect());
    channel->SetSkipClearSocket(false);
    channel->Close();
    ASSERT_TRUE(PumpUntil([&] { return events.back().result == -5; }));
}

// An exception from a handler is caught and logged inside UpdateNetwork, so it reaches neither the
// caller nor the connection. Frames taken in the same pump behind the failing one are lost.
TEST_F(ChannelTest, FailingHandlerIsLoggedAndDropsTheRestOfThatPump)
{
    LoopbackPeer peer;
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    int calls = 0;
    // This replaces the fixture's handler, so packets stays empty and the calls are counted here
    // instead.
    channel->SetReceivePkgHandle(
        [&](int id, int, const std::vector<uint8_t>&)
        {
            ++calls;
            if (id == 1)
                throw std::runtime_error("handler broke");
        });
    peer.Send(Concat(MakeFrame(1, 1, Bytes("a")), MakeFrame(2, 2, Bytes("b"))));
    ASSERT_TRUE(PumpUntil([&] { return calls >= 1; }));
    for (int i = 0; i < 20; ++i) channel->UpdateNetwork();
    // Both frames can arrive in one read; then the second is dropped with the first's failure.
    auto lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l)
                            { return l == "Got the fucking exception :handler broke"; }));
    EXPECT_TRUE(channel->IsConnect());
}

// RecvMessage needs no connection and no pump: it checks one whole frame and calls the handler
// before it returns. 19 bytes is one short of a header; the shortened frame has 22 bytes where its
// length field of 19 calls for 23.
TEST_F(ChannelTest, RecvMessageRefusesFramesThatDoNotMatchTheirLength)
{
    EXPECT_THROW(channel->RecvMessage(std::vector<uint8_t>(19)), VEX::Kestrel::Core::ArgumentException);
    auto frame = MakeFrame(1, 1, Bytes("abc"));
    frame.pop_back();
    EXPECT_THROW(channel->RecvMessage(frame), VEX::Kestrel::Core::ArgumentException);
    channel->RecvMessage(MakeFrame(1, 1, Bytes("abc")));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].payload, Bytes("abc"));
}

// The payload is lent for the call: a handler that passes another frame in meanwhile gets that
// frame's payload without the one it holds changing under it.
TEST_F(ChannelTest, AFrameRecvMessagedFromAHandlerLeavesTheOuterPayloadIntact)
{
    std::vector<std::vector<uint8_t>> seen;
    channel->SetReceivePkgHandle(
        [&](int id, int, const std::vector<uint8_t>& payload)
        {
            if (id == 1)
            {
                // The inner payload is longer than the outer one, so if both shared a buffer the
                // outer bytes would be overwritten or moved while the handler still holds its
                // reference.
                channel->RecvMessage(MakeFrame(2, 2, Bytes("inner, a longer payload")));
            }
            seen.push_back(payload);
        });
    channel->RecvMessage(MakeFrame(1, 1, Bytes("outer")));
    channel->RecvMessage(MakeFrame(3, 3, Bytes("next")));
    // The inner payload comes first because the outer handler stores its own only after the nested
    // call returns. The third frame shows that delivery works normally again after the nesting.
    EXPECT_EQ(seen, (std::vector<std::vector<uint8_t>>{Bytes("inner, a longer payload"), Bytes("outer"),
                                                       Bytes("next")}));
}

// Stopping the threads has to wake a receive that is blocked on a quiet peer. It ends the
// connection but does not replace Close, which still follows to report -5.
TEST_F(ChannelTest, StopAllThreadOnALiveConnectionDoesNotHang)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    channel->StopAllThread();
    EXPECT_FALSE(channel->IsConnect());
    channel->Close();
    ASSERT_TRUE(PumpUntil([&] { return events.back().result == -5; }));
    ExpectClosedThenDisconnected({events.begin() + 1, events.end()});
}

TEST_F(ChannelTest, DestroyingTheChannelMidConnectionIsClean)
{
    LoopbackPeer peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(peer));
    peer.StartEcho();
    // The echo keeps both directions busy, so the destructor runs while messages may still be
    // queued, being written or coming back.
    for (int i = 0; i < 50; ++i) channel->SendMessage(i, i, Bytes("in flight"));
    channel.reset();
    // And with a connect still running.
    channel = MakeChannel(kBuffer);
    channel->SetHostPort("127.0.0.1", peer.Port());
    channel->Connect();
    channel.reset();
    // There is no state left to check: the test passes if both destructors return without a hang
    // or a crash.
    SUCCEED();
}

TEST_F(ChannelTest, EncryptDataIsRc4WithTheChannelKey)
{
    // Known answer of RC4 itself, then the channel's key.
    auto known = Networks::KtovRc4::Encrypt(Bytes("Key"), Bytes("Plaintext"));
    EXPECT_EQ(known, (std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
    auto data = Bytes("payload bytes");
    EXPECT_EQ(channel->EncryptData(data), Rc4(kAccessKey, data));
    // RC4 XORs the data with a keystream, so the same operation with the same key undoes it. That
    // only works if each call starts the keystream from the beginning.
    EXPECT_EQ(channel->DecryptData(channel->EncryptData(data)), data);
    EXPECT_THROW(Networks::KtovRc4::Encrypt({}, data), VEX::Kestrel::Core::ArgumentException);
    // The constant is what the length field holds for an empty payload: the 20 header bytes less
    // the 4 of the field itself.
    EXPECT_EQ(Networks::KtovTcpNetwork::GetMessageConstLen(), 16);
}

// A channel whose receive side the test plays: it queues frames and reports events as the
// receive thread does, at the moments the test picks.
class ScriptedChannel : public Networks::KtovTcpNetwork
{
public:
    using KtovTcpNetwork::KtovTcpNetwork;
    // The queue is only reachable from a derived class. The frame is moved in, as the caller has
    // no further use for it.
    void QueueReceivedFrame(std::vector<uint8_t> frame) { mReceiveMsgQueue.Add(std::move(frame)); }
};

// If the pump first emptied the frames and then took whatever events were there, the close
// reported during delivery would overtake frame 2. No socket or thread is involved, so the order
// is the same on every run.
TEST(ChannelPump, AFrameQueuedBeforeAnEventIsDeliveredBeforeItWhenTheThreadRunsMidPump)
{
    // Constructing a channel without the access key throws, so the key has to be set first.
    DataUtils::SetAccessKey(kAccessKey);
    ScriptedChannel channel(1024, 256);
    std::vector<std::string> seen;
    channel.SetReceivePkgHandle(
        [&](int id, int, const std::vector<uint8_t>&)
        {
            seen.push_back("frame " + std::to_string(id));
            if (id == 1)
            {
                // The receive thread, while the pump delivers: one more frame, then a bad length.
                channel.QueueReceivedFrame(MakeFrame(2, 2, Bytes("late")));
                channel.ReportSocketClosed(-4, "Tcp receive package err : invalid frame length 5");
            }
        });
    channel.SetOnClosed([&](Networks::KtovNetworkBase*, int result, const std::string&)
                        { seen.push_back("closed " + std::to_string(result)); });
    channel.QueueReceivedFrame(MakeFrame(1, 1, Bytes("first")));

    channel.UpdateNetwork();
    // A second pump lets the late frame and the event come out in either pump; only their order is
    // fixed.
    channel.UpdateNetwork();

    EXPECT_THAT(seen, ElementsAre("frame 1", "frame 2", "closed -4"));
}

// The access key is a setting outside the channel, so the test clears it to see the constructor
// refuse, then sets it again.
TEST(ChannelSettings, ChannelNeedsTheAccessKey)
{
    DataUtils::ClearDeploymentSettings();
    EXPECT_THROW(Networks::KtovTcpNetwork(1024, 256), VEX::Kestrel::Core::InvalidOperationException);
    // The key is back before the second check, so the exception there can only come from the 0
    // argument; it also stays set for tests that run later in the same process.
    DataUtils::SetAccessKey(kAccessKey);
    EXPECT_THROW(Networks::KtovTcpNetwork(1024, 0), VEX::Kestrel::Core::ArgumentOutOfRangeException);
}

}  // namespace
}  // namespace OnlineTest
