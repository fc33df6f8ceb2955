// Table sources to table files: every field kind of the schema set, both key encodings, and the
// same bytes for the same source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/proto/rawdata/activity_conf.pb.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/proto/rawdata/machine_conf.pb.h"
#include "pack/TableConverter.h"

namespace PackTest
{
namespace
{

using Pack::TableConverter;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Parses the text and converts it under the name test.json, which the error tests expect to find
// in messages. Parse errors are not checked here, so callers must pass well-formed JSON.
TableConverter::Table Convert(const char* json)
{
    rapidjson::Document document;
    document.Parse(json);
    return TableConverter::Convert(document, "test.json");
}

// Reads the converted bytes back with the generated message class, so the tests check what a
// protobuf reader sees. A failed parse is recorded but does not stop the test.
template <class T>
T Parse(const TableConverter::Table& table)
{
    T message;
    EXPECT_TRUE(message.ParseFromArray(table.bytes.data(), static_cast<int>(table.bytes.size())));
    return message;
}

// The first row covers negative ids, text, flags, numbers and repeated text. The second uses
// 2147483647, the largest 32-bit signed value.
TEST(TableConverter, FillsEveryFieldKindOfTheMachineTable)
{
    const auto table = Convert(R"({ "table": "machine_conf", "rows": [
        { "id": -3, "machine_name": "Dragon", "payline_table": true, "type": 2, "used_payline_array": [ "a", "b" ] },
        { "id": 8, "cover_assetid": 2147483647 } ] })");
    EXPECT_EQ(table.name, "machine_conf");
    EXPECT_EQ(table.rows, 2u);
    const auto machines = Parse<rawdata::machine_conf>(table);
    const rawdata::machine& dragon = machines.machines().at(-3);
    EXPECT_EQ(dragon.id(), -3);
    EXPECT_EQ(dragon.machine_name(), "Dragon");
    EXPECT_TRUE(dragon.payline_table());
    EXPECT_EQ(dragon.type(), 2);
    EXPECT_THAT(dragon.used_payline_array(), ElementsAre("a", "b"));
    EXPECT_EQ(machines.machines().at(8).cover_assetid(), 2147483647);
}

TEST(TableConverter, KeysUseTheMapsOwnEncoding)
{
    // sint32 keys are zig-zag varints: -1 is the single byte 0x01 after the key's tag (0x08).
    const auto text = Convert(R"({ "table": "text_conf", "rows": [ { "id": -1 } ] })");
    // Read in order: 0x0A 0x06 opens a map entry of six bytes; 0x08 0x01 is the key; 0x12 0x02
    // opens a row message of two bytes; 0x18 0x01 is the row's own id in field 3, again -1 in
    // zig-zag form.
    EXPECT_THAT(text.bytes, ElementsAre(0x0A, 0x06, 0x08, 0x01, 0x12, 0x02, 0x18, 0x01));
    // int32 keys of the same value take ten bytes.
    const auto activity = Convert(R"({ "table": "activity_conf", "rows": [ { "id": -1 } ] })");
    EXPECT_EQ(Parse<rawdata::activity_conf>(activity).activitys().at(-1).id(), -1);
    // The id is stored twice, as key and inside the row. Ten bytes instead of one in both places
    // adds 18, which clears the margin of 15.
    EXPECT_GT(activity.bytes.size(), text.bytes.size() + 15);
}

// Protobuf does not promise an order for map entries when serializing, so equal bytes show that
// the converter settles the order itself.
TEST(TableConverter, SameSourceSameBytesWhateverTheRowOrder)
{
    const auto a = Convert(
        R"({ "table": "asset_conf", "rows": [ { "id": 1, "path": "a" }, { "id": 2, "path": "b" }, { "id": 3, "path": "c" } ] })");
    const auto b = Convert(
        R"({ "table": "asset_conf", "rows": [ { "id": 3, "path": "c" }, { "id": 1, "path": "a" }, { "id": 2, "path": "b" } ] })");
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(Parse<rawdata::asset_conf>(a).assets().at(2).path(), "b");
    // An empty table is an empty file.
    EXPECT_TRUE(Convert(R"({ "table": "asset_conf", "rows": [] })").bytes.empty());
}

// The inputs are all well-formed JSON, so each refusal comes from the schema checks and not from
// the parser.
TEST(TableConverter, RefusesSourcesThatDoNotFitTheSchema)
{
    // Row numbers in the messages count from 0. The last case is one below -2147483648, the
    // smallest 32-bit signed value.
    const struct
    {
        const char* json;
        const char* message;
    } cases[] = {
        {R"([])", "must be a JSON object"},
        {R"({ "rows": [] })", "\"table\" must name the table"},
        {R"({ "table": "asset", "rows": [] })", "'asset' is not a table"},
        {R"({ "table": "asset_conf", "rows": {} })", "\"rows\" must be an array"},
        {R"({ "table": "asset_conf", "rows": [ 5 ] })", "row 0 must be an object"},
        {R"({ "table": "asset_conf", "rows": [ { "path": "a" } ] })", "row 0 has no \"id\""},
        {R"({ "table": "asset_conf", "rows": [ { "id": 1.5 } ] })", "\"id\" must be an integer"},
        {R"({ "table": "machine_conf", "rows": [ { "id": 1, "payline_table": 1 } ] })",
         "must be true or false"},
        {R"({ "table": "machine_conf", "rows": [ { "id": 1, "used_payline_array": "a" } ] })",
         "must be an array"},
        {R"({ "table": "machine_conf", "rows": [ { "id": 1, "used_payline_array": [ 1 ] } ] })",
         "must be a string"},
        {R"({ "table": "activity_conf", "rows": [ { "id": 1, "cover_groupid": -2147483649 } ] })",
         "must be an integer that fits"},
    };
    for (const auto& c : cases)
    {
        try
        {
            Convert(c.json);
            // ADD_FAILURE records the problem and carries on, so one wrongly accepted source does
            // not hide the results of the rest.
            ADD_FAILURE() << "converted " << c.json;
        }
        catch (const VEX::Kestrel::Core::FormatException& e)
        {
            // Both the reason and the source's name have to appear. An exception of another type
            // is not caught and fails the test.
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.json;
            EXPECT_THAT(e.what(), HasSubstr("test.json")) << c.json;
        }
    }
}

}  // namespace
}  // namespace PackTest
