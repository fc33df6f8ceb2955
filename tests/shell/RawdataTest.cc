// The config-table schemas: field numbers and types as the table files use them, one schema file
// per message, the descriptor set, wire bytes of the two key encodings, merging, and a text_conf
// round trip between C++ and Lua through "pb".
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kestrel/proto/rawdata/activity_conf.pb.h"
#include "kestrel/proto/rawdata/asset_conf.pb.h"
#include "kestrel/proto/rawdata/machine_conf.pb.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_card_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/shell/LuaManager.h"
#include "kestrel/shell/RawdataLuaBindings.h"
#include "support/FakeScriptAssets.h"
#include "support/ShellTest.h"

namespace
{

using google::protobuf::FieldDescriptor;

// Checks generated protobuf messages from three sides: their descriptors against hand-written
// expectations, their serialized bytes and merge results, and their contents as seen from Lua. The
// schema tests walk a vector of cases and query the static descriptors, so no message instance is
// needed there. ReadDescriptorSet feeds the same compiled schema bytes to a C++ descriptor pool in
// one test and to pb.load in another. Only the pb round trip runs on the shell fixture and its
// shared Lua VM; the property-name test builds a LuaEnv of its own and registers the bindings
// before it hands over any table.
struct FieldCase
{
    // Points at the descriptor held by the generated code, which stays alive for the whole run, so
    // the case does not own it.
    const google::protobuf::Descriptor* message;
    const char* field;
    // This number is part of every tag in a serialized table, so changing it makes existing files
    // unreadable even if the name stays.
    int number;
    // The declared type and not the C++ type, because SINT32 and INT32 are both int32 in C++ and
    // differ only in how they are encoded.
    FieldDescriptor::Type type;
};

// The first loop checks each listed field and the second checks the field totals. Both are needed:
// a field added to a schema passes the first loop unnoticed and is caught only by the count.
TEST(RawdataSchema, FieldNumbersAndTypesAreTheTableFormat)
{
    // Asset and text ids are SINT32 while activity and machine ids are INT32. The two cannot be
    // swapped: the varint 0x01 reads as -1 in the first encoding and as 1 in the second.
    const std::vector<FieldCase> cases{
        {rawdata::asset::descriptor(), "id", 1, FieldDescriptor::TYPE_SINT32},
        {rawdata::asset::descriptor(), "path", 2, FieldDescriptor::TYPE_STRING},
        {rawdata::text::descriptor(), "comment", 1, FieldDescriptor::TYPE_STRING},
        {rawdata::text::descriptor(), "content", 2, FieldDescriptor::TYPE_STRING},
        {rawdata::text::descriptor(), "id", 3, FieldDescriptor::TYPE_SINT32},
        {rawdata::text_basic::descriptor(), "comment", 1, FieldDescriptor::TYPE_STRING},
        {rawdata::text_basic::descriptor(), "content", 2, FieldDescriptor::TYPE_STRING},
        {rawdata::text_basic::descriptor(), "id", 3, FieldDescriptor::TYPE_SINT32},
        {rawdata::text_card::descriptor(), "content", 1, FieldDescriptor::TYPE_STRING},
        {rawdata::text_card::descriptor(), "id", 2, FieldDescriptor::TYPE_SINT32},
        {rawdata::text_card::descriptor(), "name", 3, FieldDescriptor::TYPE_STRING},
        {rawdata::activity::descriptor(), "cover_assetid", 1, FieldDescriptor::TYPE_INT32},
        {rawdata::activity::descriptor(), "cover_groupid", 2, FieldDescriptor::TYPE_INT32},
        {rawdata::activity::descriptor(), "id", 3, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "big_icon_assetid", 1, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "cover_assetid", 2, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "cover_groupid", 3, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "id", 4, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "loading_icon_assetid", 5, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "loading_prefab_assetid", 6, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "machine_groupid", 7, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "machine_name", 8, FieldDescriptor::TYPE_STRING},
        {rawdata::machine::descriptor(), "payline_table", 9, FieldDescriptor::TYPE_BOOL},
        {rawdata::machine::descriptor(), "type", 10, FieldDescriptor::TYPE_INT32},
        {rawdata::machine::descriptor(), "used_payline_array", 11, FieldDescriptor::TYPE_STRING},
    };
    for (const FieldCase& c : cases)
    {
        // Adds a label such as "text_card.id" to a failure, since every case fails at the same
        // lines.
        SCOPED_TRACE(c.message->name() + "." + c.field);
        const FieldDescriptor* field = c.message->FindFieldByName(c.field);
        // Fatal, because the checks below dereference the pointer. It ends the whole test, so
        // later cases are not reached.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->number(), c.number);
        EXPECT_EQ(field->type(), c.type);
        // One listed field is repeated and the rest must be singular. The name is wrapped in a
        // std::string because comparing two char pointers would compare addresses.
        EXPECT_EQ(field->is_repeated(), std::string(c.field) == "used_payline_array");
        // Without presence a field set to zero or to an empty string is left out of the bytes, so
        // readers cannot tell it from an unset one. The Lua round trip below depends on that.
        EXPECT_FALSE(field->has_presence());
    }
    for (const google::protobuf::Descriptor* message :
         {rawdata::asset::descriptor(), rawdata::text::descriptor(), rawdata::text_basic::descriptor(),
          rawdata::text_card::descriptor(), rawdata::activity::descriptor(), rawdata::machine::descriptor()})
    {
        // Each message has one descriptor object in the generated pool, so comparing pointers is
        // enough to choose the expected count: 11 for machine, 2 for asset, 3 for the other four.
        EXPECT_EQ(message->field_count(), message == rawdata::machine::descriptor() ? 11
                                          : message == rawdata::asset::descriptor() ? 2
                                                                                    : 3)
            << message->name();
    }
}

// Expected shape of one container message: the name of its map field, the entry type behind that
// map, the key encoding and the row message.
struct TableCase
{
    const google::protobuf::Descriptor* table;
    const char* field;
    // A map field is stored as a repeated nested message whose name protoc derives from the field:
    // text_basics becomes TextBasicsEntry.
    const char* entry;
    // Matches the type of the row's own id field in every case, so key and id are encoded alike.
    FieldDescriptor::Type key;
    const google::protobuf::Descriptor* row;
};

// Follows the descriptors from container to map field to entry to row, then from both messages to
// their files. The fatal checks guard the steps that would otherwise index or dereference
// something absent.
TEST(RawdataSchema, EachTableIsOneMapOfRowsByIdAtFieldOne)
{
    const std::vector<TableCase> cases{
        {rawdata::asset_conf::descriptor(), "assets", "AssetsEntry", FieldDescriptor::TYPE_SINT32,
         rawdata::asset::descriptor()},
        {rawdata::text_conf::descriptor(), "texts", "TextsEntry", FieldDescriptor::TYPE_SINT32,
         rawdata::text::descriptor()},
        {rawdata::text_basic_conf::descriptor(), "text_basics", "TextBasicsEntry",
         FieldDescriptor::TYPE_SINT32, rawdata::text_basic::descriptor()},
        {rawdata::text_card_conf::descriptor(), "text_cards", "TextCardsEntry", FieldDescriptor::TYPE_SINT32,
         rawdata::text_card::descriptor()},
        {rawdata::activity_conf::descriptor(), "activitys", "ActivitysEntry", FieldDescriptor::TYPE_INT32,
         rawdata::activity::descriptor()},
        {rawdata::machine_conf::descriptor(), "machines", "MachinesEntry", FieldDescriptor::TYPE_INT32,
         rawdata::machine::descriptor()},
    };
    for (const TableCase& c : cases)
    {
        SCOPED_TRACE(c.table->full_name());
        EXPECT_EQ(c.table->file()->package(), "rawdata");
        // Must hold before field(0) is taken, and it also rules out any second field beside the
        // map.
        ASSERT_EQ(c.table->field_count(), 1);
        const FieldDescriptor* map = c.table->field(0);
        EXPECT_EQ(map->name(), c.field);
        EXPECT_EQ(map->number(), 1);
        // Fatal because map_key and map_value may only be asked of a map entry type.
        ASSERT_TRUE(map->is_map());
        EXPECT_EQ(map->message_type()->name(), c.entry);
        EXPECT_EQ(map->message_type()->map_key()->type(), c.key);
        // Compares descriptor pointers, so a different message with the same fields would not
        // pass.
        EXPECT_EQ(map->message_type()->map_value()->message_type(), c.row);
        // One file per message, under rawdata/: a container file imports its row file only.
        EXPECT_EQ(c.table->file()->name(), "rawdata/" + c.table->name() + ".proto");
        EXPECT_EQ(c.row->file()->name(), "rawdata/" + c.row->name() + ".proto");
        EXPECT_EQ(c.table->file()->message_type_count(), 1);
        EXPECT_EQ(c.row->file()->message_type_count(), 1);
        // Has to come before dependency(0), which requires at least one import.
        ASSERT_EQ(c.table->file()->dependency_count(), 1);
        EXPECT_EQ(c.table->file()->dependency(0), c.row->file());
        // Row files stand alone, so a row schema can be loaded without any other file.
        EXPECT_EQ(c.row->file()->dependency_count(), 0);
    }
}

// Uses -1 because it separates the encodings most clearly: one byte as SINT32, ten bytes as INT32.
TEST(RawdataTables, TheTwoKeyEncodingsDifferOnTheWire)
{
    // Indexing the mutable map inserts a default row, and an entry writes its key and value even
    // when the row is empty. The expected bytes end in a zero, so their length is passed
    // explicitly; otherwise the string would stop before it.
    rawdata::text_conf texts;
    (*texts.mutable_texts())[-1];
    // Entry (field 1, 4 bytes): key -1 as zig-zag varint 0x01, then an empty row.
    EXPECT_EQ(texts.SerializeAsString(), std::string("\x0A\x04\x08\x01\x12\x00", 6));

    // A negative INT32 is sign-extended to 64 bits before encoding. At seven bits per varint byte
    // that takes ten bytes.
    rawdata::activity_conf activities;
    (*activities.mutable_activitys())[-1];
    // Only the size is compared. The total is 15: the entry holds 1 + 10 + 2 = 13 bytes, which
    // still fits a one-byte length, plus the outer tag and that length.
    const std::string wire = activities.SerializeAsString();
    // Tag, length, key tag, ten bytes of key, value tag, value length.
    EXPECT_EQ(wire.size(), 2u + 1u + 10u + 2u);
}

TEST(RawdataTables, ParsingMergesRowsByKeyAndSkipsUnknownFields)
{
    rawdata::text_conf first;
    (*first.mutable_texts())[1].set_content("one");
    (*first.mutable_texts())[2].set_content("two");
    // Overlaps the first table at key 2 and adds key 3. Row 3 has empty content, which is not
    // written, so only its entry key shows that the row exists.
    rawdata::text_conf second;
    (*second.mutable_texts())[2].set_content("zwei");
    (*second.mutable_texts())[3].set_content("");
    // An unknown field (number 9, varint) after the map.
    const std::string secondBytes = second.SerializeAsString() + std::string("\x48\x07", 2);

    rawdata::text_conf table;
    // Zero bytes are a valid message with nothing set, so an empty file parses successfully and
    // gives an empty table.
    ASSERT_TRUE(table.ParseFromString(std::string()));
    EXPECT_EQ(table.texts_size(), 0);
    // Merging keeps what is already there, whereas ParseFromString clears the message first. With
    // a second parse, row 1 would be lost.
    ASSERT_TRUE(table.MergeFromString(first.SerializeAsString()));
    ASSERT_TRUE(table.MergeFromString(secondBytes));
    // Keys {1, 2} and {2, 3} give three rows, so the shared key is not duplicated and the unknown
    // field adds nothing.
    ASSERT_EQ(table.texts_size(), 3);
    EXPECT_EQ(table.texts().at(1).content(), "one");
    // The bytes merged last win for a key present in both.
    EXPECT_EQ(table.texts().at(2).content(), "zwei");
    // The lookup itself matters here, because at() aborts on a missing key; the empty text alone
    // would not prove that the row arrived.
    EXPECT_EQ(table.texts().at(3).content(), "");
}

// Returns the whole file, or an empty string if it cannot be opened. Empty bytes still parse as an
// empty set, so callers need a check beyond a successful parse.
std::string ReadDescriptorSet()
{
    // Binary mode keeps the bytes free of newline translation on platforms that do it.
    std::ifstream in(SCHEMAS_DESCRIPTOR_SET, std::ios::binary);
    // The stream-buffer iterator reads raw characters without skipping whitespace, and the empty
    // braces make the end iterator.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The set built with the schemas names the twelve table files and the four envelope files, each
// after its imports.
TEST(RawdataSchema, TheDescriptorSetNamesEverySchemaFile)
{
    google::protobuf::FileDescriptorSet set;
    ASSERT_TRUE(set.ParseFromString(ReadDescriptorSet())) << SCHEMAS_DESCRIPTOR_SET;
    std::set<std::string> names;
    // A fresh pool knows none of the files linked into the program, so each file must find its
    // imports among those built before it.
    google::protobuf::DescriptorPool pool;
    for (const auto& file : set.file())
    {
        names.insert(file.name());
        // BuildFile returns null when an import has not been built yet, which is how the order of
        // the set gets checked.
        EXPECT_NE(pool.BuildFile(file), nullptr) << file.name();
    }
    // Well-known types are not built into a fresh pool either, so the set has to carry this file
    // itself.
    std::set<std::string> expected{"google/protobuf/timestamp.proto"};
    for (const char* name : {"asset", "text", "text_basic", "text_card", "activity", "machine"})
    {
        expected.insert("rawdata/" + std::string(name) + ".proto");
        expected.insert("rawdata/" + std::string(name) + "_conf.proto");
    }
    for (const char* name : {"ack", "error", "packet", "ping"})
    {
        expected.insert("netutils/" + std::string(name) + ".proto");
    }
    // Set equality works both ways: a missing file and an unexpected one both fail. It expects 1 +
    // 12 + 4 = 17 names.
    EXPECT_EQ(names, expected);
}

using RawdataLuaTest = ShellTest::ShellFixture;

// Serializes in C++, decodes, edits and encodes in Lua, then parses the result in C++ again. The
// schema reaches Lua as descriptor bytes, independently of the generated C++ classes.
TEST_F(RawdataLuaTest, ATextTableRoundTripsBetweenCppAndLuaThroughPb)
{
    const std::string set = ReadDescriptorSet();
    // Stops here with the path in the message, before an empty schema could show up as a less
    // clear Lua error.
    ASSERT_FALSE(set.empty()) << SCHEMAS_DESCRIPTOR_SET;

    rawdata::text_conf table;
    rawdata::text& hello = (*table.mutable_texts())[-1];
    // Inserting under a key does not fill the row's id, so both are set.
    hello.set_id(-1);
    hello.set_content("h\xC3\xA9llo");
    hello.set_comment("greeting");
    // Content is left unset and is therefore absent from the bytes. The script still concatenates
    // it, which would raise an error if pb gave nil and not an empty string.
    rawdata::text& blank = (*table.mutable_texts())[7];
    blank.set_id(7);

    // The host's VM has "pb" built in.
    LuaManager* manager = LuaManager::Instance();
    manager->luaEnv->SetGlobal("DESC", set);
    manager->luaEnv->SetGlobal("BYTES", table.SerializeAsString());
    // Returns what Lua saw before its edits, then the bytes encoded after them. It adds row 42 and
    // changes one field of row -1.
    std::vector<Script::LuaValue> result = manager->luaEnv->DoString(
        "local pb = require('pb')\n"
        "assert(pb.load(DESC))\n"
        "local t = pb.decode('rawdata.text_conf', BYTES)\n"
        "local seen = t.texts[-1].content .. '|' .. t.texts[-1].comment .. '|' .. t.texts[-1].id .. '|' ..\n"
        "             t.texts[7].content .. '|' .. t.texts[7].id\n"
        "t.texts[42] = { id = 42, content = 'new row' }\n"
        "t.texts[-1].content = 'changed'\n"
        "return seen, pb.encode('rawdata.text_conf', t)");
    ASSERT_EQ(result.size(), 2u);
    // The two adjacent bars enclose the empty content of row 7.
    EXPECT_EQ(result[0].As<std::string>(), "h\xC3\xA9llo|greeting|-1||7");

    rawdata::text_conf back;
    ASSERT_TRUE(back.ParseFromString(result[1].As<std::string>()));
    ASSERT_EQ(back.texts_size(), 3);
    EXPECT_EQ(back.texts().at(-1).content(), "changed");
    // The script did not touch this field or the id, so they show that decoding and encoding keep
    // the rest of an edited row.
    EXPECT_EQ(back.texts().at(-1).comment(), "greeting");
    EXPECT_EQ(back.texts().at(-1).id(), -1);
    EXPECT_EQ(back.texts().at(7).content(), "");
    EXPECT_EQ(back.texts().at(42).content(), "new row");
    EXPECT_EQ(back.texts().at(42).id(), 42);
}

// The tables as game scripts read them: the generated property names through the table classes.
TEST(RawdataLua, TablesReadUnderTheirGeneratedPropertyNames)
{
    // The bindings are registered in this environment before the tables become globals, so the
    // shell's own VM is not involved.
    Script::LuaEnv env;
    RawdataLuaBindings::Register(env);
    rawdata::asset_conf assets;
    rawdata::asset& row = (*assets.mutable_assets())[3];
    row.set_id(3);
    row.set_path("Assets/Config/Safe.asset");
    (*assets.mutable_assets())[-1].set_path("Assets/Minus.txt");
    rawdata::machine_conf machines;
    // The id and the type stay unset, and the script below reads the type back as 0.
    rawdata::machine& machine = (*machines.mutable_machines())[9];
    machine.set_machine_name("Lucky");
    machine.set_payline_table(true);
    machine.add_used_payline_array("p1");
    machine.add_used_payline_array("p2");
    // Passes the address, so Lua works on this very object and not on a copy.
    env.SetGlobal("T", &assets);
    env.SetGlobal("M", &machines);
    // Runs a chunk and gives its first result as a string. A chunk that returns nothing makes
    // at(0) throw.
    auto run = [&](const std::string& text) { return env.DoString(text).at(0).As<std::string>(); };

    // The count is 2 because both rows are present. The absent key 4 is probed with ContainsKey,
    // since indexing it raises an error, as checked further down.
    EXPECT_EQ(run("return T.Assets[3].Path .. ' ' .. T.Assets[3].Id .. ' ' .. T.Assets[-1].Path .. ' ' .. "
                  "T.Assets.Count .. ' ' .. tostring(T.Assets:ContainsKey(4))"),
              "Assets/Config/Safe.asset 3 Assets/Minus.txt 2 false");
    // The trailing "00" comes from Type and CoverAssetid, which were never set and read as zero.
    EXPECT_EQ(run("local m = M.Machines[9]\nreturn m.MachineName .. tostring(m.PaylineTable) .. "
                  "table.concat(m.UsedPaylineArray, ',') .. m.Type .. m.CoverAssetid"),
              "Luckytruep1,p200");
    // Rows are the table's own: a write is seen by C++, and a row is the same userdata each time.
    EXPECT_EQ(run("T.Assets[3].Path = 'Assets/Other.asset'\n"
                  "return tostring(rawequal(T.Assets[3], T.Assets[3]))"),
              "true");
    EXPECT_EQ(assets.assets().at(3).path(), "Assets/Other.asset");
    // Both sides serialize the same object, so the bytes include the path just written from Lua.
    EXPECT_EQ(run("return T:ToByteArray()"), assets.SerializeAsString());
    // The error is caught by pcall and searched for the message, so any text Lua puts around it
    // does not matter.
    EXPECT_NE(run("local ok, e = pcall(function() return T.Assets[4] end)\nreturn tostring(e)")
                  .find("The given key '4' was not present in the dictionary."),
              std::string::npos);

    // Every table class, made empty from Lua, with its rows' map.
    EXPECT_EQ(run("local n = 0\n"
                  "for _, t in ipairs({{'asset_conf', 'Assets'}, {'text_conf', 'Texts'}, "
                  "{'text_basic_conf', 'TextBasics'}, {'text_card_conf', 'TextCards'}, "
                  "{'activity_conf', 'Activitys'}, {'machine_conf', 'Machines'}}) do\n"
                  "  n = n + CS.rawdata[t[1]]()[t[2]].Count + 1\n"
                  "end\n"
                  "local text = CS.rawdata.text()\n"
                  "text.Content = 'c'; text.Comment = 'x'\n"
                  "return n .. text.Content .. text.Comment .. CS.rawdata.text_card().Name .. "
                  "CS.rawdata.activity().CoverGroupid .. CS.rawdata.machine().BigIconAssetid .. "
                  "CS.rawdata.machine().LoadingIconAssetid .. CS.rawdata.machine().LoadingPrefabAssetid .. "
                  "CS.rawdata.machine().MachineGroupid .. CS.rawdata.text_basic().Content"),
              "6cx00000");
}

}  // namespace
