// The envelope messages: proto3 encodings, field numbers, and unknown fields dropped.
#include <gtest/gtest.h>

#include "online/Netutils.h"

namespace OnlineTest
{
namespace
{

std::vector<uint8_t> Encode(const google::protobuf::Message& m)
{
    std::string s = m.SerializeAsString();
    return {s.begin(), s.end()};
}

TEST(Netutils, DefaultFieldsAreNotWritten)
{
    EXPECT_TRUE(Encode(Netutils::RawPacket()).empty());
    EXPECT_TRUE(Encode(Netutils::NormalAck()).empty());
    Netutils::RawAny any;
    any.set_raw("");
    any.set_uri("");
    EXPECT_TRUE(Encode(any).empty());
    EXPECT_EQ(any.SerializeAsString(), Netutils::RawAny().SerializeAsString());
}

TEST(Netutils, FieldNumbersAndTagsAreTheServers)
{
    Netutils::RawPacket packet;
    packet.add_metadata("a");
    EXPECT_EQ(Encode(packet), (std::vector<uint8_t>{0x9A, 0x01, 0x01, 'a'}));
    packet.mutable_rawany()->set_uri("u");
    packet.mutable_rawany()->set_raw("\x01");
    packet.mutable_rawany()->set_passthrough("p");
    EXPECT_EQ(Encode(packet), (std::vector<uint8_t>{0x9A, 0x01, 0x01, 'a', 0xA2, 0x01, 0x09, 0x0A, 0x01, 'u',
                                                    0x12, 0x01, 0x01, 0x1A, 0x01, 'p'}));
    EXPECT_EQ(Netutils::RawPacket::kMetadataFieldNumber, 19);
    EXPECT_EQ(Netutils::RawPacket::kRawAnyFieldNumber, 20);
    EXPECT_EQ(Netutils::RawPacket::descriptor()->full_name(), "netutils.RawPacket");

    Netutils::Ping ping;
    ping.mutable_timestamp()->set_seconds(1);
    EXPECT_EQ(Encode(ping), (std::vector<uint8_t>{0x0A, 0x02, 0x08, 0x01}));
}

TEST(Netutils, ErrorCodeIsAPlainNumberAndKeepsUnnamedValues)
{
    std::vector<uint8_t> bytes = {0x08, 0x07, 0x12, 0x02, 'n', 'o'};
    Netutils::ErrorResponse response;
    ASSERT_TRUE(Netutils::ParseDroppingUnknown(response, bytes));
    EXPECT_EQ(response.code(), 7);
    EXPECT_EQ(response.message(), "no");
    EXPECT_FALSE(Netutils::ErrorCode_IsValid(7));
    EXPECT_EQ(Netutils::TokenCheckError, 8);
    EXPECT_EQ(Netutils::PacketTooLarge, 9);
}

TEST(Netutils, UnknownFieldsAreDroppedOnParse)
{
    // RawAny with uri "u", then an unknown field 9 (varint 5), inside a RawPacket.
    std::vector<uint8_t> bytes = {0xA2, 0x01, 0x05, 0x0A, 0x01, 'u', 0x48, 0x05, 0x78, 0x01};
    Netutils::RawPacket packet;
    ASSERT_TRUE(Netutils::ParseDroppingUnknown(packet, bytes));
    EXPECT_EQ(packet.rawany().uri(), "u");
    EXPECT_EQ(Encode(packet), (std::vector<uint8_t>{0xA2, 0x01, 0x03, 0x0A, 0x01, 'u'}));
    EXPECT_FALSE(Netutils::ParseDroppingUnknown(packet, std::vector<uint8_t>{0xA2, 0x01, 0x7F}));
}

TEST(Netutils, DecodingKeepsLastScalarsAndMergesMessages)
{
    // uri "a" then uri "b"; rawAny twice (uri, then raw) merge.
    std::vector<uint8_t> bytes = {0xA2, 0x01, 0x03, 0x0A, 0x01, 'a',  0xA2, 0x01, 0x03,
                                  0x0A, 0x01, 'b',  0xA2, 0x01, 0x03, 0x12, 0x01, 'r',
                                  0x9A, 0x01, 0x01, 'x',  0x9A, 0x01, 0x01, 'y'};
    Netutils::RawPacket packet;
    ASSERT_TRUE(Netutils::ParseDroppingUnknown(packet, bytes));
    EXPECT_EQ(packet.rawany().uri(), "b");
    EXPECT_EQ(packet.rawany().raw(), "r");
    ASSERT_EQ(packet.metadata_size(), 2);
    EXPECT_EQ(packet.metadata(1), "y");
}

}  // namespace
}  // namespace OnlineTest
