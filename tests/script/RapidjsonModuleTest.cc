// The "rapidjson" module: round trips, the array/object rule, null, numbers, and refusal of
// malformed, oversized, too deep or unencodable input.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/RapidjsonModule.h"

using Script::LuaEnv;

namespace
{

// Runs small Lua chunks against the module and compares what they return as text. The fixture
// builds a new Lua state for each test, registers the module's opener and leaves the module in the
// global json, which the chunks rely on. JSON text enters through the global TEXT, while Lua
// expressions are pasted into the chunk's source. Run, Decode and EncodeError each turn an
// outcome, failures included, into one string, so most tests are a table of cases and one exact
// comparison.
class Json : public ::testing::Test
{
protected:
    // The opener has to be registered before the require, under the same name, or the require
    // finds nothing to load.
    void SetUp() override
    {
        env.AddBuildin("rapidjson", &luaopen_rapidjson);
        env.DoString("json = require('rapidjson')");
    }

    // Only the first result is read, so a chunk that checks several things must join them into one
    // string.
    std::string Run(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }

    // "<nil> message" for a failed decode, else the re-encoded value.
    std::string Decode(const std::string& text)
    {
        // Going through a global keeps quotes, backslashes and newlines in the text as they are;
        // pasted into the chunk they would need Lua escaping.
        env.SetGlobal("TEXT", text);
        // Success is judged by e, not by v, since a decoded false would look like a failure.
        // Sorted keys give objects one fixed text to compare with.
        return Run(
            "local v, e = json.decode(TEXT)\n"
            "if e then return tostring(v) .. ' ' .. e end\nreturn json.encode(v, {sort_keys = true})");
    }

    // The expression lands in pcall's argument list, so it may carry an options table after a
    // comma. It is evaluated before pcall starts: an error inside the expression itself is not
    // caught here. The '<no error>' prefix makes an unexpected success show up as a mismatch along
    // with its output.
    std::string EncodeError(const std::string& expression)
    {
        return Run("local ok, e = pcall(json.encode, " + expression +
                   ")\nreturn ok and ('<no error> ' .. e) or e");
    }

    LuaEnv env;
};

}  // namespace

TEST_F(Json, DecodeGivesLuaValues)
{
    // -9223372036854775808 is the smallest 64-bit integer and stays an integer.
    // 18446744073709551615 is 2^64 - 1, above the largest one, so it becomes a float and rounds to
    // 2^64.
    env.SetGlobal(
        "TEXT", std::string(R"({"a":1,"b":[1,2.5,"x",true,false,null],"c":{"d":{}},"e":[],)"
                            R"("n":-9223372036854775808,"big":18446744073709551615,"f":1.0,"u":"\u00e9"})"));
    // A failed assert raises a Lua error, so 'ok' comes back only when all of them hold. The
    // length of 6 for v.b depends on null being a real value: a nil in the last place would leave
    // a length of 5.
    EXPECT_EQ(Run(R"(
        local v = assert(json.decode(TEXT))
        assert(v.a == 1 and math.type(v.a) == 'integer')
        assert(#v.b == 6 and v.b[2] == 2.5 and v.b[3] == 'x' and v.b[4] == true and v.b[5] == false)
        assert(v.b[6] == json.null and json.null ~= nil)
        assert(type(v.c.d) == 'table' and next(v.c.d) == nil and next(v.e) == nil)
        assert(v.n == math.mininteger and math.type(v.n) == 'integer')
        assert(math.type(v.big) == 'float' and v.big == 2^64)
        assert(math.type(v.f) == 'float' and v.f == 1)
        assert(v.u == '\u{e9}')
        return 'ok'
    )"),
              "ok");
}

TEST_F(Json, NumbersAreCorrectlyRoundedAndOverflowIsAnError)
{
    // kind: 'i' a Lua integer, 'f' the float strtod gives, 'e' a decode error (beyond the range).
    struct Case
    {
        const char* text;
        char kind;
    };
    // Several values sit on rounding edges. 9007199254740993.0 is 2^53 + 1, halfway between two
    // doubles, and goes to the even one, 2^53. The long 1.000 text ending in 125 is exactly
    // halfway and gives 1; ending in 126 it gives the next double up. 2.4703282292062328e-324 is
    // just over half the smallest double and rounds up to it, while ...327e-324 rounds to zero.
    // 1.7976931348623158e308 still rounds down to the largest double, and ...159e308 overflows.
    const Case cases[] = {
        {"0e88", 'f'},
        {"0E-88", 'f'},
        {"-0e0", 'f'},
        {"-0.0", 'f'},
        {"0.000000000000000000000000", 'f'},
        {"0.0000000000000000000000001e-300", 'f'},
        {"4.9e-324", 'f'},
        {"5e-324", 'f'},
        {"2.4703282292062328e-324", 'f'},
        {"2.4703282292062327e-324", 'f'},
        {"-1e-330", 'f'},
        {"2.2250738585072011e-308", 'f'},
        {"2.2250738585072014e-308", 'f'},
        {"0.1", 'f'},
        {"0.30000000000000004", 'f'},
        {"1e23", 'f'},
        {"9007199254740993.0", 'f'},
        {"1.00000000000000011102230246251565404236316680908203125", 'f'},
        {"1.00000000000000011102230246251565404236316680908203126", 'f'},
        {"8.98846567431158053656668e307", 'f'},
        {"1.7976931348623157e308", 'f'},
        {"1.7976931348623158e308", 'f'},
        {"-1.7976931348623158e308", 'f'},
        {"18446744073709551616", 'f'},
        {"123456789012345678901234567890", 'f'},
        {"1.7976931348623159e308", 'e'},
        {"2e308", 'e'},
        {"-2e308", 'e'},
        {"100000000000000000000e300", 'e'},
        {"9007199254740993", 'i'},
        {"-9223372036854775808", 'i'},
        {"-0", 'i'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        env.SetGlobal("TEXT", "[" + std::string(c.text) + "]");
        // The %a format prints a double's exact bits in hexadecimal, so an error in the last place
        // or a lost minus on zero shows up as different text.
        const std::string got = Run(R"(
            local v, e = json.decode(TEXT)
            if not v then return 'error ' .. e end
            if math.type(v[1]) == 'integer' then return 'integer ' .. v[1] end
            return string.format('float %a', v[1]))");
        // strtod sets errno on a range error but never clears it, so a value left from an earlier
        // case could pass for ERANGE below.
        errno = 0;
        const double expected = std::strtod(c.text, nullptr);
        char text[64];
        switch (c.kind)
        {
            case 'i':
                // For "-0" strtoll gives 0, so the expected text is "integer 0": the sign is lost
                // because the text has no fraction or exponent and decodes as an integer.
                EXPECT_EQ(got, "integer " + std::to_string(std::strtoll(c.text, nullptr, 10)));
                break;
            case 'f':
                // Guards the table itself: a case marked 'f' must be one that strtod can
                // represent.
                ASSERT_FALSE(std::isinf(expected));
                std::snprintf(text, sizeof(text), "float %a", expected);
                EXPECT_EQ(got, text);
                break;
            default:
                EXPECT_TRUE(std::isinf(expected) && errno == ERANGE);
                // Searching backwards from position 0 makes this a starts-with test, which leaves
                // the offset at the end of the message unchecked.
                EXPECT_EQ(got.rfind("error Number too big to be stored in double.", 0), 0u) << got;
        }
    }
}

TEST_F(Json, RoundTrips)
{
    struct Case
    {
        const char* text;
        const char* again;
    };
    // The second text differs where encoding normalises: keys are sorted, spaces go, and 1e2 comes
    // back as 100.0 because it decoded to a float. "[]" and "{}" each keep their kind, although
    // both decode to an empty Lua table.
    const Case cases[] = {
        {R"({"b":[1,2.5,"x",true,false,null],"a":{"d":{},"e":[]}})",
         R"({"a":{"d":{},"e":[]},"b":[1,2.5,"x",true,false,null]})"},
        {"[]", "[]"},
        {"{}", "{}"},
        {"[[],{}]", "[[],{}]"},
        {"null", "null"},
        {"\"text with \\\"quotes\\\" and \\n\"", "\"text with \\\"quotes\\\" and \\n\""},
        {"9007199254740993", "9007199254740993"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1e2", "100.0"},
        {"0.1", "0.1"},
        {" [1 , 2] ", "[1,2]"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Decode(c.text), c.again) << c.text;
    }
}

TEST_F(Json, EncodeTellsArraysFromObjects)
{
    struct Case
    {
        const char* expression;
        const char* text;
    };
    // A table becomes an array only if its keys run from 1 without gaps and it has no others: {1,
    // x = 2} and keys 1 and 3 become objects with the integers as text keys. An empty table is an
    // object unless an option or json.array says otherwise. 2^53 is a float in Lua, hence the
    // trailing .0.
    const Case cases[] = {
        {"{}", "{}"},
        {"{}, {empty_table_as_array = true}", "[]"},
        {"json.array()", "[]"},
        {"json.object()", "{}"},
        {"{1, 2, 3}", "[1,2,3]"},
        {"json.object({1, 2})", R"({"1":1,"2":2})"},
        {"{[1] = 'a', [3] = 'c'}, {sort_keys = true}", R"({"1":"a","3":"c"})"},
        {"{1, x = 2}, {sort_keys = true}", R"({"1":1,"x":2})"},
        {"{[-1] = true}", R"({"-1":true})"},
        {"{nested = {{}, json.array({})}}", R"({"nested":[{},[]]})"},
        {"json.null", "null"},
        {"nil", "null"},
        {"{json.null, 1}", "[null,1]"},
        {"3", "3"},
        {"3.0", "3.0"},
        {"math.maxinteger", "9223372036854775807"},
        {"2^53", "9007199254740992.0"},
        {"'caf\\u{e9}'", "\"caf\xc3\xa9\""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Run(std::string("return json.encode(") + c.expression + ")"), c.text) << c.expression;
    }
}

TEST_F(Json, PrettyOutputIndentsByFourSpaces)
{
    EXPECT_EQ(Run("return json.encode({b = {1, 2}, a = 1}, {pretty = true, sort_keys = true})"),
              "{\n    \"a\": 1,\n    \"b\": [\n        1,\n        2\n    ]\n}");
}

TEST_F(Json, MalformedTextGivesNilAndAMessage)
{
    struct Case
    {
        const char* text;
        const char* result;
    };
    // Offsets count bytes from 0. In {"a":1,} the closing brace is byte 7, where a name was
    // expected; for "[1," offset 3 is the end of the text.
    const Case cases[] = {
        {"", "nil The document is empty. (at offset 0)"},
        {R"({"a":1,})", "nil Missing a name for object member. (at offset 7)"},
        {"[1] x", "nil The document root must not be followed by other values. (at offset 4)"},
        {"[1,", "nil Invalid value. (at offset 3)"},
        {"nan", "nil Invalid value. (at offset 1)"},
        {"\"\\u12\"", "nil Incorrect hex digit after \\u escape in string. (at offset 1)"},
        {"1e400", "nil Number too big to be stored in double. (at offset 0)"},
        {"{\"a\" 1}", "nil Missing a colon after a name of object member. (at offset 5)"},
        {"'single'", "nil Invalid value. (at offset 0)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Decode(c.text), c.result) << c.text;
    }
    // Bad text is returned as nil and a message, but an argument of the wrong type raises a Lua
    // error, so this call needs pcall.
    EXPECT_EQ(Run("local ok, e = pcall(json.decode, {}) return e"),
              "bad argument #1 to 'rapidjson.decode' (string expected, got table)");
}

TEST_F(Json, DeepNestingIsRejected)
{
    // 128 levels are the most accepted. With 129 the error points at offset 128, the bracket that
    // opens the level too many.
    EXPECT_EQ(Decode(std::string(128, '[') + std::string(128, ']')),
              std::string(128, '[') + std::string(128, ']'));
    EXPECT_EQ(Decode(std::string(129, '[') + std::string(129, ']')),
              "nil nesting deeper than 128 levels (at offset 128)");
    std::string objects;
    for (int i = 0; i < 200; ++i)
    {
        // Each level adds 5 bytes, so the 129th brace is at 128 * 5 = 640, the offset expected
        // below.
        objects += "{\"a\":";
    }
    EXPECT_EQ(Decode(objects + "1" + std::string(200, '}')),
              "nil nesting deeper than 128 levels (at offset 640)");
    // Far deeper than any C stack would allow a recursive parser.
    EXPECT_EQ(Decode(std::string(1 << 20, '[')), "nil nesting deeper than 128 levels (at offset 128)");
}

TEST_F(Json, OversizedTextIsRejected)
{
    // 16777215 letters and two quotes make 16777217 bytes, one over the limit. The text is
    // otherwise valid JSON, so only its size can get it refused.
    std::string text = "\"" + std::string((16u << 20) - 1, 'x') + "\"";
    EXPECT_EQ(Decode(text), "nil text too long (16777217 bytes; at most 16777216)");
}

TEST_F(Json, UnencodableValuesAreLuaErrors)
{
    struct Case
    {
        const char* expression;
        const char* error;
    };
    // A table that contains itself is stopped by the nesting limit. It is built inside a function
    // called on the spot because the case has to be a single expression.
    const Case cases[] = {
        {"print", "rapidjson.encode: cannot encode a function value"},
        {"{f = print}", "rapidjson.encode: cannot encode a function value"},
        {"io.stdout", "rapidjson.encode: cannot encode a userdata value"},
        {"0/0", "rapidjson.encode: cannot encode NaN or infinity"},
        {"{math.huge}", "rapidjson.encode: cannot encode NaN or infinity"},
        {"{[true] = 1}", "rapidjson.encode: table keys must be strings or integers, got boolean"},
        {"{[1.5] = 1}", "rapidjson.encode: table keys must be strings or integers, got number"},
        {"(function() local t = {} t.self = t return t end)()",
         "rapidjson.encode: nesting deeper than 128 levels (does a table contain itself?)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(EncodeError(c.expression), c.error) << c.expression;
    }
    // Passing no argument is an error, unlike passing nil, which encodes as null.
    EXPECT_EQ(Run("local ok, e = pcall(json.encode) return e"),
              "bad argument #1 to 'rapidjson.encode' (value expected)");
    EXPECT_EQ(Run("local ok, e = pcall(json.array, 1) return e"),
              "bad argument #1 to 'rapidjson.array' (table expected, got number)");
}
