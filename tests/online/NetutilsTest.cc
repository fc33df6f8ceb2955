// The envelope messages: proto3 encodings, field numbers, unknown fields dropped by the classes'
// own decoding, and the reflection classes of the four schema files.
#include <google/protobuf/io/coded_stream.h>
#include <gtest/gtest.h>

#include "kestrel/online/Netutils.h"

namespace OnlineTest
{
namespace
{

// Unsigned bytes let the expected lists hold values above 0x7F, such as 0x9A, whatever the sign of
// char.
std::vector<uint8_t> Encode(const google::protobuf::Message& m)
{
    std::string s = m.SerializeAsString();
    return {s.begin(), s.end()};
}

// ParseFromArray clears the message first, so a reused message keeps nothing from an earlier
// parse. Malformed or cut-off input gives false.
template <class M>
bool Parse(M& message, const std::vector<uint8_t>& bytes)
{
    return message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

TEST(Netutils, DefaultFieldsAreNotWritten)
{
    EXPECT_TRUE(Encode(Netutils::RawPacket()).empty());
    EXPECT_TRUE(Encode(Netutils::NormalAck()).empty());
    // Setting a field to its default explicitly must give the same bytes as never touching it:
    // proto3 strings without presence are skipped when empty.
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
    // The tag is (19 << 3) | 2 = 154, which takes two varint bytes, 0x9A 0x01. The length 1 and
    // the text follow.
    EXPECT_EQ(Encode(packet), (std::vector<uint8_t>{0x9A, 0x01, 0x01, 'a'}));
    packet.mutable_rawany()->set_uri("u");
    packet.mutable_rawany()->set_raw("\x01");
    packet.mutable_rawany()->set_passthrough("p");
    // Field 20 gives (20 << 3) | 2 = 162, so 0xA2 0x01. The length 9 covers three inner fields of
    // three bytes each: tag, length and one character.
    EXPECT_EQ(Encode(packet), (std::vector<uint8_t>{0x9A, 0x01, 0x01, 'a', 0xA2, 0x01, 0x09, 0x0A, 0x01, 'u',
                                                    0x12, 0x01, 0x01, 0x1A, 0x01, 'p'}));
    EXPECT_EQ(Netutils::RawPacket::kMetadataFieldNumber, 19);
    EXPECT_EQ(Netutils::RawPacket::kRawAnyFieldNumber, 20);
    EXPECT_EQ(Netutils::RawPacket::descriptor()->full_name(), "netutils.RawPacket");

    Netutils::Ping ping;
    // Seconds = 1 encodes as 0x08 0x01, and the outer field 1 wraps these two bytes as 0x0A 0x02.
    ping.mutable_timestamp()->set_seconds(1);
    EXPECT_EQ(Encode(ping), (std::vector<uint8_t>{0x0A, 0x02, 0x08, 0x01}));
}

TEST(Netutils, ErrorCodeIsAPlainNumberAndKeepsUnnamedValues)
{
    // Field 1 holds the varint 7 and field 2 the two-byte text "no". No enum value is named 7, yet
    // the number must survive decoding.
    std::vector<uint8_t> bytes = {0x08, 0x07, 0x12, 0x02, 'n', 'o'};
    Netutils::ErrorResponse response;
    ASSERT_TRUE(Parse(response, bytes));
    EXPECT_EQ(response.code(), 7);
    EXPECT_EQ(response.message(), "no");
    EXPECT_FALSE(Netutils::ErrorCode_IsValid(7));
    EXPECT_EQ(Netutils::TokenCheckError, 8);
    EXPECT_EQ(Netutils::PacketTooLarge, 9);
}

TEST(Netutils, TheClassesOwnDecodingDropsUnknownFields)
{
    // An unknown field 15 (varint 5) after the known ones; RawAny with uri "u" and an unknown field
    // 9 inside a RawPacket; a Timestamp with an unknown field 7 inside a Ping.
    const std::vector<uint8_t> unknown = {0x78, 0x05};
    // Takes its bytes by value, so the known list stays as it was for the comparisons.
    auto with = [&](std::vector<uint8_t> bytes)
    {
        bytes.insert(bytes.end(), unknown.begin(), unknown.end());
        return bytes;
    };
    // Takes the message by value to learn its type, then decodes the same bytes in three ways. A
    // failed ASSERT leaves only this lambda, so the remaining message types are still checked.
    auto check = [&](auto message, const std::vector<uint8_t>& known)
    {
        SCOPED_TRACE(message.GetDescriptor()->full_name());
        const std::vector<uint8_t> bytes = with(known);
        ASSERT_TRUE(Parse(message, bytes));
        EXPECT_EQ(Encode(message), known);
        // Equal bytes show that nothing unknown is written; this shows that nothing is kept in
        // memory either.
        EXPECT_EQ(message.GetReflection()->GetUnknownFields(message).field_count(), 0);
        // Merging from a string and from a stream, the generated merge forms, drop them too.
        decltype(message) merged;
        const std::string text(bytes.begin(), bytes.end());
        ASSERT_TRUE(merged.MergeFromString(text));
        EXPECT_EQ(Encode(merged), known);
        decltype(message) streamed;
        // The stream reads directly from the text's memory, so the text must outlive it.
        google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(text.data()),
                                                     static_cast<int>(text.size()));
        ASSERT_TRUE(streamed.MergeFromCodedStream(&input));
        EXPECT_EQ(Encode(streamed), known);
    };
    // With no known bytes, the input is just the unknown field and the result must encode to
    // nothing.
    check(Netutils::NormalAck(), {});
    check(Netutils::ErrorResponse(), {0x08, 0x07});
    check(Netutils::RawAny(), {0x0A, 0x01, 'u'});
    check(Netutils::Ping(), {0x0A, 0x02, 0x08, 0x01});

    Netutils::RawPacket packet;
    // The inner message is five bytes: uri "u" and field 9 (0x48) with the value 5. Field 15
    // follows at the outer level. Dropping both shrinks the inner length from 5 to 3.
    ASSERT_TRUE(Parse(packet, {0xA2, 0x01, 0x05, 0x0A, 0x01, 'u', 0x48, 0x05, 0x78, 0x01}));
    EXPECT_EQ(packet.rawany().uri(), "u");
    EXPECT_EQ(Encode(packet), (std::vector<uint8_t>{0xA2, 0x01, 0x03, 0x0A, 0x01, 'u'}));
    Netutils::Ping ping;
    // Inside the Timestamp, 0x38 0x02 is field 7 with the value 2. Timestamp is a protobuf library
    // type, so the dropping has to reach nested messages of other packages too.
    ASSERT_TRUE(Parse(ping, {0x0A, 0x04, 0x08, 0x01, 0x38, 0x02}));
    EXPECT_EQ(Encode(ping), (std::vector<uint8_t>{0x0A, 0x02, 0x08, 0x01}));
    // The length announces 127 bytes but none follow, so the parse must fail.
    EXPECT_FALSE(Parse(packet, {0xA2, 0x01, 0x7F}));
}

TEST(Netutils, EachSchemaFileHasItsReflectionClass)
{
    struct Case
    {
        const google::protobuf::FileDescriptor* file;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {Netutils::AckReflection::Descriptor(), "netutils/ack.proto", "NormalAck"},
        {Netutils::ErrorReflection::Descriptor(), "netutils/error.proto", "ErrorResponse"},
        {Netutils::PacketReflection::Descriptor(), "netutils/packet.proto", "RawPacket"},
        {Netutils::PingReflection::Descriptor(), "netutils/ping.proto", "Ping"},
    };
    for (const Case& c : cases)
    {
        // An ASSERT, because the next lines dereference the descriptor.
        ASSERT_NE(c.file, nullptr);
        EXPECT_EQ(c.file->name(), c.name);
        EXPECT_EQ(c.file->package(), "netutils");
        EXPECT_NE(c.file->FindMessageTypeByName(c.message), nullptr) << c.name;
    }
    EXPECT_NE(Netutils::ErrorReflection::Descriptor()->FindEnumTypeByName("ErrorCode"), nullptr);
    EXPECT_NE(Netutils::PacketReflection::Descriptor()->FindMessageTypeByName("RawAny"), nullptr);
    // Asserted before dependency(0) is read, since that index exists only if there is an import.
    ASSERT_EQ(Netutils::PingReflection::Descriptor()->dependency_count(), 1);
    EXPECT_EQ(Netutils::PingReflection::Descriptor()->dependency(0)->name(),
              "google/protobuf/timestamp.proto");
    EXPECT_EQ(Netutils::AckReflection::Descriptor()->dependency_count(), 0);
}

TEST(Netutils, DecodingKeepsLastScalarsAndMergesMessages)
{
    // uri "a" then uri "b"; rawAny twice (uri, then raw) merge.
    std::vector<uint8_t> bytes = {0xA2, 0x01, 0x03, 0x0A, 0x01, 'a',  0xA2, 0x01, 0x03,
                                  0x0A, 0x01, 'b',  0xA2, 0x01, 0x03, 0x12, 0x01, 'r',
                                  0x9A, 0x01, 0x01, 'x',  0x9A, 0x01, 0x01, 'y'};
    // The later uri replaces "a" with "b", while the third rawAny brings only raw and leaves uri
    // alone. Repeated metadata is appended in order, so index 1 is "y".
    Netutils::RawPacket packet;
    ASSERT_TRUE(Parse(packet, bytes));
    EXPECT_EQ(packet.rawany().uri(), "b");
    EXPECT_EQ(packet.rawany().raw(), "r");
    ASSERT_EQ(packet.metadata_size(), 2);
    EXPECT_EQ(packet.metadata(1), "y");
}

}  // namespace
}  // namespace OnlineTest
