// Protobuf messages in Lua through reflection: generated property names, reads and writes of
// every field kind, nil for unset messages, sequences for repeated fields, and the errors.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/MessageLuaBindings.h"

namespace
{

namespace pb = google::protobuf;
using Script::MessageLuaBindings;

TEST(MessageLuaBindings, PropertyNamesAreTheGeneratorsNames)
{
    // A letter is made upper case at the start, after an underscore and after a digit; underscores
    // are dropped and other letters keep their case. So "a1b_2c" becomes A, 1, B, 2, C, "rawAny"
    // keeps its inner capital, and "cover_assetid" gets no capital inside "assetid".
    const std::pair<const char*, const char*> cases[] = {
        {"id", "Id"},
        {"cover_assetid", "CoverAssetid"},
        {"text_basics", "TextBasics"},
        {"used_payline_array", "UsedPaylineArray"},
        {"rawAny", "RawAny"},
        {"passThrough", "PassThrough"},
        {"by_id", "ById"},
        {"f64", "F64"},
        {"a1b_2c", "A1B2C"},
    };
    for (const auto& [field, property] : cases)
    {
        EXPECT_EQ(MessageLuaBindings::PropertyName(field), property) << field;
    }
}

// A message of the fixture schema, made dynamically, so its class is bound only as a message.
class MessageLua : public ::testing::Test
{
protected:
    // Builds the message from the descriptor file alone, without generated classes. The ASSERTs
    // end the setup early, since the later steps would use a null type or an incomplete pool.
    void SetUp() override
    {
        std::ifstream in(SCRIPT_TEST_DESCRIPTOR_SET, std::ios::binary);
        pb::FileDescriptorSet set;
        ASSERT_TRUE(set.ParseFromString(std::string(std::istreambuf_iterator<char>(in), {})));
        for (const auto& file : set.file())
        {
            // BuildFile needs the imports of a file in the pool already, so the set has to list a
            // file after those it imports.
            ASSERT_NE(pool.BuildFile(file), nullptr) << file.name();
        }
        const pb::Descriptor* type = pool.FindMessageTypeByName("kestrel.test.Everything");
        ASSERT_NE(type, nullptr);
        // New gives the caller ownership, while the prototype stays with the factory.
        message.reset(factory.GetPrototype(type)->New());
        MessageLuaBindings::Register(env);
        // Lua gets a plain pointer to the message that the fixture owns, so each side sees the
        // other's changes.
        env.SetGlobal("msg", message.get());
    }

    std::string Run(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }
    // The error of the statement, or "ok".
    std::string Error(const std::string& statement)
    {
        // The pcall turns a raised error into a returned string, so the test can go on and look at
        // the message again.
        return Run("local ok, e = pcall(function() " + statement +
                   " end)\nreturn ok and 'ok' or tostring(e)");
    }
    // For an unset field, reflection returns the default instance and leaves the message as it
    // was, so this can be called before the field has been set.
    const pb::Message& Scalars() const
    {
        const pb::FieldDescriptor* field = message->GetDescriptor()->FindFieldByName("scalars");
        return message->GetReflection()->GetMessage(*message, field);
    }

    // The order matters: members are destroyed from the last to the first, so env goes before the
    // message it points to, the message before its factory, and the factory before the pool.
    pb::DescriptorPool pool;
    pb::DynamicMessageFactory factory{&pool};
    std::unique_ptr<pb::Message> message;
    Script::LuaEnv env;
};

TEST_F(MessageLua, FieldsReadAndWriteUnderTheirPropertyNames)
{
    // An unset message field is nil; a message given to it is copied in.
    EXPECT_EQ(Run("return tostring(msg.Scalars) .. ' ' .. tostring(msg.Inner)"), "nil nil");
    // Asking for the mutable message is enough to make the field set, even with nothing in it, and
    // msg.Scalars stops being nil.
    message->GetReflection()->MutableMessage(message.get(),
                                             message->GetDescriptor()->FindFieldByName("scalars"));
    // The values are picked for their edges: 1 << 40 does not fit 32 bits, 4000000000 does not fit
    // a signed 32-bit integer, and Raw begins with a zero byte, so its length of 2 shows that the
    // string is not cut there.
    EXPECT_EQ(Run("local s = msg.Scalars\n"
                  "s.I32 = -7; s.I64 = 1 << 40; s.U32 = 4000000000; s.S32 = -1; s.D = 0.5; s.F = 1.5\n"
                  "s.B = true; s.S = 'h\\xC3\\xA9'; s.Raw = '\\0\\1'; s.Color = 2; s.Maybe = 3\n"
                  "return table.concat({s.I32, s.I64, s.U32, s.S32, s.D, s.F, tostring(s.B), s.S, #s.Raw, "
                  "s.Color, s.Maybe}, ' ')"),
              "-7 1099511627776 4000000000 -1 0.5 1.5 true h\xC3\xA9 2 2 3");
    // Read back through C++ reflection, which shows that the writes reached the message itself and
    // not just a copy in Lua.
    const pb::Message& scalars = Scalars();
    const pb::Reflection& r = *scalars.GetReflection();
    EXPECT_EQ(r.GetInt32(scalars, scalars.GetDescriptor()->FindFieldByName("i32")), -7);
    EXPECT_EQ(r.GetString(scalars, scalars.GetDescriptor()->FindFieldByName("s")), "h\xC3\xA9");
    EXPECT_EQ(r.GetEnumValue(scalars, scalars.GetDescriptor()->FindFieldByName("color")), 2);

    // The same object each time; a message field takes one of its own type, or nil to clear.
    EXPECT_EQ(Run("return tostring(rawequal(msg.Scalars, msg.Scalars))"), "true");
    EXPECT_EQ(Run("msg.Inner = nil\nreturn tostring(msg.Inner)"), "nil");
    EXPECT_NE(Error("msg.Inner = msg.Scalars").find("takes a kestrel.test.Inner"), std::string::npos);

    // Bytes of the whole message for "pb".
    EXPECT_EQ(Run("return msg:ToByteArray()"), message->SerializeAsString());
}

TEST_F(MessageLua, RepeatedFieldsReadAsSequencesAndMapsAsTheirClassesBindThem)
{
    pb::Message& m = *message;
    const pb::Reflection& r = *m.GetReflection();
    r.AddString(&m, m.GetDescriptor()->FindFieldByName("tags"), "a");
    r.AddString(&m, m.GetDescriptor()->FindFieldByName("tags"), "b");
    pb::Message* inner = r.AddMessage(&m, m.GetDescriptor()->FindFieldByName("inners"));
    inner->GetReflection()->SetString(inner, inner->GetDescriptor()->FindFieldByName("name"), "first");
    // The sequence counts from 1 as Lua does, and an empty repeated field has length 0 instead of
    // being nil.
    EXPECT_EQ(Run("local t = msg.Tags\nreturn #t .. t[1] .. t[2] .. ' ' .. msg.Inners[1].Name .. ' ' .. "
                  "#msg.Colors"),
              "2ab first 0");
    // Assigning a whole repeated field is refused, even with an empty table.
    EXPECT_NE(Error("msg.Tags = {}").find("'kestrel.test.Everything.Tags' is read-only"), std::string::npos);
    // The local is there because Lua does not accept a bare expression as a statement. Reading the
    // map is the error being tested.
    EXPECT_NE(Error("local _ = msg.ById").find("is read through a property bound with its class"),
              std::string::npos);
}

TEST_F(MessageLua, BadWritesFailAndUnknownNamesReadAsNil)
{
    // Without this msg.Scalars would be nil, and the cases below would fail on indexing nil before
    // reaching the checks they are about.
    message->GetReflection()->MutableMessage(message.get(),
                                             message->GetDescriptor()->FindFieldByName("scalars"));
    EXPECT_EQ(Run("return tostring(msg.Nothing) .. tostring(msg[1])"), "nilnil");
    // Nil clears a message field but is refused for a string. 1 << 40 is a valid Lua integer that
    // is too large for an int32 field, so it is reported and not cut down to 32 bits.
    const std::pair<const char*, const char*> cases[] = {
        {"msg.Scalars.S = nil", "Value cannot be null."},
        {"msg.Scalars.I32 = 1 << 40", "out of range"},
        {"msg.Scalars.I32 = 'x'", "number expected"},
        {"msg.Nothing = 1", "'kestrel.test.Everything' has no member 'Nothing'"},
        {"msg.Scalars.Inner = 1", "has no member 'Inner'"},
    };
    for (const auto& [statement, error] : cases)
    {
        EXPECT_NE(Error(statement).find(error), std::string::npos) << statement << ": " << Error(statement);
    }
    EXPECT_EQ(Scalars().ByteSizeLong(), 0u) << "a refused write changes nothing";
}

}  // namespace
