// The "pb" module: schema loading, round trips of every field kind, wire bytes agreeing with C++
// protobuf, and bad input refused with Lua errors.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/PbModule.h"

using Script::LuaEnv;
using Script::LuaException;

namespace
{

// A file that cannot be opened gives an empty string, which SetUp checks for. Binary mode keeps
// the bytes unchanged on each platform.
std::string ReadDescriptorSet()
{
    std::ifstream in(SCRIPT_TEST_DESCRIPTOR_SET, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Feeds one set of descriptor bytes to both the Lua module and, when a test asks for it, a C++
// descriptor pool. Each side can then read what the other wrote from the same schema.
class Pb : public ::testing::Test
{
protected:
    // The module has to be added before the chunk can require it. DESC and pb stay as globals, and
    // the tests use both.
    void SetUp() override
    {
        m_Set = ReadDescriptorSet();
        ASSERT_FALSE(m_Set.empty()) << SCRIPT_TEST_DESCRIPTOR_SET;
        env.AddBuildin("pb", &luaopen_pb);
        env.SetGlobal("DESC", m_Set);
        env.DoString("pb = require('pb')\nassert(pb.load(DESC))");
    }

    std::string Run(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }

    // Returns '<no error>' when the code succeeds, so input that is wrongly accepted shows plainly
    // in the failure output. The code stays on the first line of the chunk, which the expected
    // messages starting with [string "chunk"]:1: depend on.
    std::string Error(const std::string& text)
    {
        return Run("local ok, e = pcall(function() " + text +
                   " end)\nreturn ok and '<no error>' or tostring(e)");
    }

    // The same schemas on the C++ side.
    const google::protobuf::Descriptor* CppType(const std::string& name)
    {
        // Built at the first call and kept, so tests that stay in Lua do not pay for it and later
        // calls share the same descriptors.
        if (!m_Pool)
        {
            google::protobuf::FileDescriptorSet set;
            EXPECT_TRUE(set.ParseFromString(m_Set));
            m_Pool = std::make_unique<google::protobuf::DescriptorPool>();
            for (const auto& file : set.file())
            {
                EXPECT_NE(m_Pool->BuildFile(file), nullptr);
            }
            m_Factory = std::make_unique<google::protobuf::DynamicMessageFactory>(m_Pool.get());
        }
        return m_Pool->FindMessageTypeByName(name);
    }

    // CppType has to run first, because it also creates the factory used in the next statement.
    // The caller owns the message, which must be gone before the fixture's factory is.
    std::unique_ptr<google::protobuf::Message> CppMessage(const std::string& name)
    {
        const google::protobuf::Descriptor* type = CppType(name);
        return std::unique_ptr<google::protobuf::Message>(m_Factory->GetPrototype(type)->New());
    }

    LuaEnv env;
    std::string m_Set;
    // Declared before the factory, which points into it, so that the factory is destroyed first.
    std::unique_ptr<google::protobuf::DescriptorPool> m_Pool;
    std::unique_ptr<google::protobuf::DynamicMessageFactory> m_Factory;
};

}  // namespace

TEST_F(Pb, LoadAcceptsTheSameSetTwiceAndRefusesGarbage)
{
    // SetUp has loaded the set once already, so this is the second load of identical files.
    EXPECT_EQ(Run("return tostring(pb.load(DESC))"), "true");
    // Bad bytes are an expected outcome and come back as false with a message, while an argument
    // of the wrong type, tested next, raises an error.
    EXPECT_EQ(Run("local ok, e = pb.load('\\255\\255garbage') return tostring(ok) .. ': ' .. e"),
              "false: pb.load: bytes are not a serialized FileDescriptorSet");
    EXPECT_NE(Error("pb.load({})").find("bad argument #1 to 'load' (string expected, got table)"),
              std::string::npos);
}

TEST_F(Pb, LoadReportsFilesThatDoNotBuild)
{
    // A set with a single file that imports another which the set does not contain: the bytes
    // parse, but the file cannot be built.
    google::protobuf::FileDescriptorSet set;
    google::protobuf::FileDescriptorProto* file = set.add_file();
    file->set_name("needs_import.proto");
    file->set_package("kestrel.other");
    file->add_dependency("missing.proto");
    env.SetGlobal("BAD", set.SerializeAsString());
    std::string r = Run("local ok, e = pb.load(BAD) return tostring(ok) .. ': ' .. e");
    // rfind with position 0 can match only at the start, so this checks the prefix. The rest of
    // the text is left open except for the name of the import.
    EXPECT_EQ(r.rfind("false: pb.load: needs_import.proto:", 0), 0u) << r;
    EXPECT_NE(r.find("missing.proto"), std::string::npos) << r;

    // A different file under a name already loaded.
    google::protobuf::FileDescriptorSet clash;
    google::protobuf::FileDescriptorProto* other = clash.add_file();
    other->set_name("kestrel_test.proto");
    other->set_package("kestrel.clash");
    env.SetGlobal("CLASH", clash.SerializeAsString());
    // The inner parentheses cut the results of pb.load down to the first, dropping the message.
    EXPECT_EQ(Run("return tostring((pb.load(CLASH)))"), "false");
    // The refused load must leave the schema from SetUp working. Joining id with an empty string
    // turns the number into the string that Run returns.
    EXPECT_EQ(Run("return pb.decode('kestrel.test.Row', pb.encode('kestrel.test.Row', {id = 1})).id .. ''"),
              "1");
}

TEST_F(Pb, RoundTripOfEveryFieldKind)
{
    // Lua integers are signed, so the largest u64 is written and read as -1. 2^62 is a float in
    // Lua and comes back as an integer because the map's value type is one. Colours can be given
    // by name or by number, and 2 returns as 'COLOR_GREEN'. maybe keeps its 0, which shows that an
    // explicit zero is still sent for that field. The leaf's empty values field reads as an empty
    // table, its missing child as nil.
    EXPECT_EQ(Run(R"(
        local t = {
          scalars = { i32 = -5, i64 = math.maxinteger, u32 = 4294967295, u64 = -1, s32 = -7,
                      s64 = math.mininteger, f64 = 123, sf32 = -9, d = 0.25, f = 1.5, b = true,
                      s = 'h\u{e9}llo', raw = '\0\1\255', color = 'COLOR_GREEN', maybe = 0 },
          inner = { name = 'root', values = {1, 2, 3}, child = { name = 'leaf' } },
          inners = { {name = 'a'}, {name = 'b', values = {7}} },
          tags = {'x', 'y'},
          colors = {'COLOR_RED', 2},
          counts = { apples = 3, big = 2^62 },
          by_id = { [10] = {name = 'ten'}, [-1] = {name = 'minus'} },
          number = 42,
        }
        local b = pb.decode('kestrel.test.Everything', pb.encode('kestrel.test.Everything', t))
        local s = b.scalars
        assert(s.i32 == -5 and s.i64 == math.maxinteger and s.u32 == 4294967295 and s.u64 == -1)
        assert(s.s32 == -7 and s.s64 == math.mininteger and s.f64 == 123 and s.sf32 == -9)
        assert(math.type(s.i64) == 'integer' and math.type(s.d) == 'float')
        assert(s.d == 0.25 and s.f == 1.5 and s.b == true and s.s == 'h\u{e9}llo' and s.raw == '\0\1\255')
        assert(s.color == 'COLOR_GREEN' and s.maybe == 0)
        assert(b.inner.name == 'root' and #b.inner.values == 3 and b.inner.values[3] == 3)
        assert(b.inner.child.name == 'leaf' and b.inner.child.child == nil and #b.inner.child.values == 0)
        assert(#b.inners == 2 and b.inners[2].name == 'b' and b.inners[2].values[1] == 7)
        assert(#b.tags == 2 and b.tags[1] == 'x' and b.tags[2] == 'y')
        assert(b.colors[1] == 'COLOR_RED' and b.colors[2] == 'COLOR_GREEN')
        assert(b.counts.apples == 3 and b.counts.big == 1 << 62 and math.type(b.counts.big) == 'integer')
        assert(b.by_id[10].name == 'ten' and b.by_id[-1].name == 'minus')
        assert(b.number == 42 and b.text == nil)
        return 'ok'
    )"),
              "ok");
}

TEST_F(Pb, DecodingGivesDefaultsForFieldsWithoutPresence)
{
    // Zero bytes are a valid message with nothing set. Plain scalars then read as zero, false or
    // an empty string, fields with presence as nil, and repeated fields and maps as empty tables,
    // so a script can loop over them without a nil check.
    EXPECT_EQ(Run(R"(
        local s = pb.decode('kestrel.test.Scalars', '')
        assert(s.i32 == 0 and s.u64 == 0 and s.d == 0 and s.b == false and s.s == '' and s.raw == '')
        assert(s.color == 'COLOR_NONE' and s.maybe == nil)
        local e = pb.decode('kestrel.test.Everything', '')
        assert(e.scalars == nil and e.inner == nil and e.text == nil and e.number == nil)
        assert(next(e.inners) == nil and next(e.tags) == nil and next(e.counts) == nil and next(e.by_id) == nil)
        return 'ok'
    )"),
              "ok");
    // An enum number the schema does not name reads back as the number.
    EXPECT_EQ(Run("return tostring(pb.decode('kestrel.test.Scalars', pb.encode('kestrel.test.Scalars', "
                  "{color = 9})).color)"),
              "9");
}

TEST_F(Pb, BytesAgreeWithCppProtobuf)
{
    // A config-style table: the sint32 key -1 is the single zig-zag byte 0x01 after its tag.
    std::string bytes = Run("return pb.encode('kestrel.test.Table', { rows = { [-1] = { id = -1 } } })");
    // Both the key and the id are -1, so the zig-zag byte occurs twice; without zig-zag a negative
    // number would take ten bytes. The entry is 6 bytes long, and its own tag and length bring the
    // total to 8.
    EXPECT_EQ(bytes, std::string("\x0a\x06\x08\x01\x12\x02\x18\x01", 8));

    auto table = CppMessage("kestrel.test.Table");
    // Map entries have no fixed order on the wire, so with two rows the test parses the bytes and
    // counts the entries instead of comparing strings.
    ASSERT_TRUE(table->ParseFromString(
        Run("return pb.encode('kestrel.test.Table', { rows = {"
            " [7] = { id = 7, content = 'seven' }, [-3] = { id = -3, comment = 'c' } } })")));
    const google::protobuf::FieldDescriptor* rows = table->GetDescriptor()->FindFieldByName("rows");
    ASSERT_EQ(table->GetReflection()->FieldSize(*table, rows), 2);

    // Bytes written by C++ decode in Lua.
    auto row = CppMessage("kestrel.test.Row");
    row->GetReflection()->SetString(row.get(), row->GetDescriptor()->FindFieldByName("content"), "from c++");
    // sint32 is an encoding on the wire only; reflection reads and writes it as a plain int32.
    row->GetReflection()->SetInt32(row.get(), row->GetDescriptor()->FindFieldByName("id"), -20);
    env.SetGlobal("ROW", row->SerializeAsString());
    // The type name may have the leading dot of a fully qualified name. comment was not set, so it
    // decodes as an empty string and leaves nothing between the brackets.
    EXPECT_EQ(Run("local r = pb.decode('.kestrel.test.Row', ROW) return r.content .. r.id .. '[' .. "
                  "r.comment .. ']'"),
              "from c++-20[]");
}

TEST_F(Pb, ConcatenatedTablesMergeAndTheLaterRowWins)
{
    // Protobuf reads two messages joined end to end as one merged message. Key 1 occurs in both,
    // and the later entry replaces the earlier one; key 2 occurs only in the first and is kept.
    EXPECT_EQ(Run(R"(
        local a = pb.encode('kestrel.test.Table', { rows = { [1] = { content = 'old' }, [2] = { content = 'two' } } })
        local b = pb.encode('kestrel.test.Table', { rows = { [1] = { content = 'new' } } })
        local t = pb.decode('kestrel.test.Table', a .. b)
        return t.rows[1].content .. ' ' .. t.rows[2].content
    )"),
              "new two");
}

TEST_F(Pb, BadInputIsALuaError)
{
    // Holds the exact text expected, which is compared whole, so a change of wording in the module
    // has to be made here as well.
    struct Case
    {
        const char* code;
        const char* error;
    };
    // Wrong argument types carry the chunk position in front; errors about the message itself
    // start with the function's name and give the full path of the field. Nothing is coerced: '1'
    // is no number and 1 is no boolean. 2^31 is a float with a whole value, so it passes as an
    // integer and then fails as one above the int32 maximum, 2147483647. The doubled backslashes
    // leave the escapes for Lua to read, and Lua reads them as decimal.
    const Case cases[] = {
        {"pb.encode('no.Such', {})", "pb.encode: unknown message type 'no.Such'"},
        {"pb.decode('no.Such', '')", "pb.decode: unknown message type 'no.Such'"},
        {"pb.encode('kestrel.test.Row')",
         "[string \"chunk\"]:1: bad argument #2 to 'encode' (table expected, got no value)"},
        {"pb.encode('kestrel.test.Row', {nope = 1})",
         "pb.encode: message 'kestrel.test.Row' has no field 'nope'"},
        {"pb.encode('kestrel.test.Row', {[1] = 'x'})",
         "pb.encode: message 'kestrel.test.Row' has a key of type number; field names are strings"},
        {"pb.encode('kestrel.test.Scalars', {i32 = 'x'})",
         "pb.encode: field 'kestrel.test.Scalars.i32': integer expected, got string"},
        {"pb.encode('kestrel.test.Scalars', {i32 = 2^31})",
         "pb.encode: field 'kestrel.test.Scalars.i32': 2147483648 is out of range"},
        {"pb.encode('kestrel.test.Scalars', {u32 = -1})",
         "pb.encode: field 'kestrel.test.Scalars.u32': -1 is out of range"},
        {"pb.encode('kestrel.test.Scalars', {i64 = 1.5})",
         "pb.encode: field 'kestrel.test.Scalars.i64': number has no integer representation"},
        {"pb.encode('kestrel.test.Scalars', {b = 1})",
         "pb.encode: field 'kestrel.test.Scalars.b': boolean expected, got number"},
        {"pb.encode('kestrel.test.Scalars', {d = '1'})",
         "pb.encode: field 'kestrel.test.Scalars.d': number expected, got string"},
        {"pb.encode('kestrel.test.Scalars', {color = 'COLOR_BLUE'})",
         "pb.encode: field 'kestrel.test.Scalars.color': enum 'kestrel.test.Color' has no value "
         "'COLOR_BLUE'"},
        {"pb.encode('kestrel.test.Scalars', {s = '\\255'})",
         "pb.encode: field 'kestrel.test.Scalars.s': string is not valid UTF-8"},
        {"pb.encode('kestrel.test.Everything', {inner = 5})",
         "pb.encode: field 'kestrel.test.Everything.inner': table expected, got number"},
        {"pb.encode('kestrel.test.Everything', {tags = {1}})",
         "pb.encode: field 'kestrel.test.Everything.tags': string expected, got number"},
        {"pb.encode('kestrel.test.Everything', {tags = 'x'})",
         "pb.encode: field 'kestrel.test.Everything.tags': table expected, got string"},
        {"pb.encode('kestrel.test.Everything', {counts = {[1] = 2}})",
         "pb.encode: field 'kestrel.test.Everything.CountsEntry.key': string expected, got number"},
        {"pb.decode('kestrel.test.Everything', '\\10\\255\\255\\255\\255\\15')",
         "pb.decode: bytes are not a valid 'kestrel.test.Everything' message"},
        {"pb.decode('kestrel.test.Everything', '\\8')",
         "pb.decode: bytes are not a valid 'kestrel.test.Everything' message"},
        {"pb.decode('kestrel.test.Scalars', '\\98\\2\\255\\255')",
         "pb.decode: bytes are not a valid 'kestrel.test.Scalars' message"},
        {"pb.decode('kestrel.test.Row', {})",
         "[string \"chunk\"]:1: bad argument #2 to 'decode' (string expected, got table)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Error(c.code), c.error) << c.code;
    }
    // Bytes fields take any bytes.
    EXPECT_EQ(Run("return pb.decode('kestrel.test.Scalars', pb.encode('kestrel.test.Scalars', {raw = "
                  "'\\255'})).raw"),
              "\xff");
}

TEST_F(Pb, NestingIsLimited)
{
    // Wraps a leaf n times, so chain(n) is n + 1 messages deep and the leaf is reached after n
    // steps through child.
    const char* chain =
        "local function chain(n) local t = {name = 'leaf'} for i = 1, n do t = {child = t} end return t "
        "end\n";
    // 90 wrappings stay below the limit of 100. The loop walks down to the leaf and counts its
    // steps, which shows that no level was lost on the way.
    EXPECT_EQ(Run(std::string(chain) +
                  "local b = pb.decode('kestrel.test.Inner', pb.encode('kestrel.test.Inner', chain(90)))\n"
                  "local d = 0 while b.child do b = b.child d = d + 1 end return b.name .. d"),
              "leaf90");
    EXPECT_EQ(Error(std::string(chain) + "pb.encode('kestrel.test.Inner', chain(150))"),
              "pb.encode: message nesting deeper than 100 levels");
    // A table that contains itself has no end; the depth limit is what turns endless recursion
    // into an ordinary error.
    EXPECT_EQ(Error("local t = {} t.child = t pb.encode('kestrel.test.Inner', t)"),
              "pb.encode: message nesting deeper than 100 levels");

    // Bytes nested deeper than protobuf's parse limit.
    std::string bytes;
    // Works from the inside out: each pass puts the bytes so far into one more child field, as
    // tag, length and content. Encoding in Lua cannot produce this input, since it stops at 100
    // levels.
    for (int i = 0; i < 150; ++i)
    {
        std::string len;
        // Writes the length as a varint, seven bits at a time with the low ones first. The loop
        // has no condition in its header, so that a length of 0 still gives one byte.
        for (size_t n = bytes.size();; n >>= 7)
        {
            // The high bit says that more bytes follow. A length of 200 gives 0xC8, which is 72
            // with the high bit set, and then 0x01, as 72 + 128 = 200.
            len.push_back(static_cast<char>((n & 0x7f) | (n >= 0x80 ? 0x80 : 0)));
            if (n < 0x80)
            {
                break;
            }
        }
        // The length is taken from bytes before they grow here, so it counts the content alone,
        // without its own tag and length.
        bytes = "\x1a" + len + bytes;
    }
    env.SetGlobal("DEEP", bytes);
    // The decoder reports the depth in the same words as damaged bytes, unlike the encoder, which
    // names the limit.
    EXPECT_EQ(Error("pb.decode('kestrel.test.Inner', DEEP)"),
              "pb.decode: bytes are not a valid 'kestrel.test.Inner' message");
}
