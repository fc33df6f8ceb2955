// The "rapidjson" module: rapidjson's iterative parser into a document, then Lua values; Lua
// values through rapidjson's writers.
#include "kestrel/script/RapidjsonModule.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/script/LuaBoundary.h"

namespace
{

// Converts JSON text to Lua values and back. Decode runs Parse, whose reader sends events through
// DepthLimit into a document, and PushValue builds Lua values from it once the whole text has
// parsed. Encode walks a Lua value with Encoder, which writes into a buffer that is pushed at the
// end. The module functions share two metatables as upvalues: decoding sets them on its tables and
// encoding reads them, so an empty array comes back as an array. Text that does not parse yields
// nil and a message, while a value that cannot be encoded raises an error.
constexpr size_t kMaxTextBytes = 16u << 20;
// Counts nested arrays and objects in both directions: 128 levels pass and the 129th fails. It
// also bounds the recursion of PushValue and Encoder.
constexpr int kMaxDepth = 128;
// Numbers come as text and are converted here: rapidjson's own conversion is not correctly rounded
// and, with full precision, misreads zeros with exponents and turns overflow into NaN.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// Upvalues of every module function: the metatables that mark arrays and objects.
constexpr int kArrayMark = 1;
// Both numbers have two uses: upvalue indexes in the module functions and stack indexes in
// PushValue's protected step. The order of the PushMark calls in luaopen_rapidjson must match
// them.
constexpr int kObjectMark = 2;

// Thrown inside CallCpp, so buffers and vectors are destroyed on the way out before Lua sees an
// error.
[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// Whether a JSON number that from_chars found out of range is too large (rather than too small):
// the decimal exponent of its first significant digit decides.
bool Overflows(std::string_view text)
{
    // For "123e400" the first digit stands for 10^2, and 2 + 400 is positive, so the number is too
    // large. For "0.001e-400" it stands for 10^-3, and -403 means too small.
    size_t i = text.starts_with('-') ? 1 : 0;
    int64_t lead = 0;  // position of the first significant digit relative to the decimal point
    bool seen = false;
    int64_t intDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++intDigits)
    {
        if (!seen && text[i] != '0')
        {
            seen = true;
            lead = -intDigits;
        }
    }
    if (seen)
    {
        // Until here lead is minus the count of digits before the first significant one; adding
        // the digit count less one gives its power of ten. "500" has 0 + 3 - 1 = 2.
        lead += intDigits - 1;
    }
    if (i < text.size() && text[i] == '.')
    {
        for (int64_t k = 1; ++i < text.size() && text[i] >= '0' && text[i] <= '9'; ++k)
        {
            if (!seen && text[i] != '0')
            {
                seen = true;
                lead = -k;
            }
        }
    }
    int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        bool negative = ++i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        {
            ++i;
        }
        for (; i < text.size(); ++i)
        {
            // The cap of 2^40 keeps a very long exponent from overflowing. The text is at most
            // 2^24 bytes, so lead cannot outweigh a capped exponent.
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), int64_t{1} << 40);
        }
        exponent = negative ? -exponent : exponent;
    }
    // An out-of-range double is far from 1 in either direction, so the sign of the decimal
    // exponent is enough to tell which.
    return lead + exponent > 0;
}

// Passes SAX events to the document and stops the parse when arrays and objects nest too deep.
template <class Handler>
class DepthLimit
{
public:
    explicit DepthLimit(Handler& h) : m_H(h) {}

    bool TooDeep() const { return m_TooDeep; }

    bool Null() { return m_H.Null(); }
    bool Bool(bool b) { return m_H.Bool(b); }
    // With kParseNumbersAsStringsFlag the reader reports numbers through RawNumber instead of
    // these numeric events. Its template still names them, so they have to exist.
    bool Int(int i) { return m_H.Int(i); }
    bool Uint(unsigned u) { return m_H.Uint(u); }
    bool Int64(int64_t i) { return m_H.Int64(i); }
    bool Uint64(uint64_t u) { return m_H.Uint64(u); }
    bool Double(double d) { return m_H.Double(d); }
    bool TooBig() const { return m_TooBig; }

    // The text of a number, already checked against the JSON grammar: an integer stays one while
    // it fits 64 bits; anything else is the correctly rounded double, and past the double range an
    // error (a value too small for it is a zero of its sign).
    bool RawNumber(const char* s, rapidjson::SizeType len, bool)
    {
        std::string_view text(s, len);
        // A point or an exponent makes the number a double even when its value is whole: 1.0 and
        // 1e2 do not become integers.
        if (text.find_first_of(".eE") == std::string_view::npos)
        {
            int64_t i = 0;
            if (auto r = std::from_chars(s, s + len, i); r.ec == std::errc() && r.ptr == s + len)
            {
                return m_H.Int64(i);
            }
            // Catches 9223372036854775808 to 18446744073709551615. A negative number fails here,
            // since from_chars takes no minus sign for unsigned types, and falls through to the
            // double.
            uint64_t u = 0;
            if (auto r = std::from_chars(s, s + len, u); r.ec == std::errc() && r.ptr == s + len)
            {
                return m_H.Uint64(u);
            }
        }
        double d = 0;
        auto r = std::from_chars(s, s + len, d);
        if (r.ec == std::errc::result_out_of_range)
        {
            if (Overflows(text))
            {
                // Returning false ends the parse with a general termination code; the flag lets
                // Parse name the real cause.
                m_TooBig = true;
                return false;
            }
            // from_chars leaves d unchanged when out of range, so the result is set by hand:
            // 1e-400 gives 0.0 and -1e-400 gives -0.0.
            d = text.starts_with('-') ? -0.0 : 0.0;
        }
        else if (r.ec != std::errc() || r.ptr != s + len)
        {
            return false;
        }
        return m_H.Double(d);
    }
    bool String(const char* s, rapidjson::SizeType len, bool copy) { return m_H.String(s, len, copy); }
    bool Key(const char* s, rapidjson::SizeType len, bool copy) { return m_H.Key(s, len, copy); }
    // The depth is checked first, so a container that is refused does not reach the document.
    bool StartObject() { return Enter() && m_H.StartObject(); }
    bool EndObject(rapidjson::SizeType n)
    {
        // Leaving a container gives its level back, so siblings do not add up: [[],[]] reaches
        // depth 2, not 3.
        --m_Depth;
        return m_H.EndObject(n);
    }
    bool StartArray() { return Enter() && m_H.StartArray(); }
    bool EndArray(rapidjson::SizeType n)
    {
        --m_Depth;
        return m_H.EndArray(n);
    }

private:
    bool Enter()
    {
        if (++m_Depth > kMaxDepth)
        {
            m_TooDeep = true;
            return false;
        }
        return true;
    }

    Handler& m_H;
    int m_Depth = 0;
    bool m_TooDeep = false;
    bool m_TooBig = false;
};

// Document::Populate's generator: one iterative parse of the text through the depth limit.
class Parse
{
public:
    // Keeps a pointer into the text without copying it, so the text must outlive the parse. The
    // stream is used up by one run.
    Parse(const char* text, size_t len) : m_Stream(text, len) {}

    // Populate takes the finished root value into the document only when this returns true.
    bool operator()(rapidjson::Document& doc)
    {
        // The handler lives only for this call, so its flags are copied out before it goes.
        DepthLimit<rapidjson::Document> limit(doc);
        m_Result = m_Reader.Parse<kParseFlags>(m_Stream, limit);
        m_TooDeep = limit.TooDeep();
        m_TooBig = limit.TooBig();
        return !m_Result.IsError();
    }

    bool Ok() const { return !m_Result.IsError(); }

    std::string Message() const
    {
        // The flags come before the parser's code, because a parse stopped by the handler reports
        // only that it was terminated.
        std::string what = m_TooDeep  ? "nesting deeper than " + std::to_string(kMaxDepth) + " levels"
                           : m_TooBig ? rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig)
                                      : rapidjson::GetParseError_En(m_Result.Code());
        return what + " (at offset " + std::to_string(m_Result.Offset()) + ")";
    }

private:
    rapidjson::MemoryStream m_Stream;
    rapidjson::Reader m_Reader;
    rapidjson::ParseResult m_Result;
    bool m_TooDeep = false;
    bool m_TooBig = false;
};

// Document -> Lua values, in a protected step (arguments 1 and 2: the array and object marks);
// no C++ object with a destructor lives in these frames.
void PushValue(lua_State* L, const rapidjson::Value& v)
{
    // Each call leaves one value and reserves slots for its own level. DepthLimit has already
    // bounded how deep the recursion can go.
    luaL_checkstack(L, 4, "decoding JSON");
    switch (v.GetType())
    {
        case rapidjson::kNullType:
            // A null light userdata equals rapidjson.null. Using nil would leave a hole in an
            // array and drop the member from an object.
            lua_pushlightuserdata(L, nullptr);
            break;
        case rapidjson::kFalseType:
            lua_pushboolean(L, 0);
            break;
        case rapidjson::kTrueType:
            lua_pushboolean(L, 1);
            break;
        case rapidjson::kNumberType:
            if (v.IsInt64())
            {
                lua_pushinteger(L, static_cast<lua_Integer>(v.GetInt64()));
            }
            else if (v.IsUint64())
            {
                // Lua integers are signed, so values above 2^63-1 become the nearest float:
                // 18446744073709551615 reads as about 1.8446744e19.
                lua_pushnumber(L, static_cast<lua_Number>(v.GetUint64()));
            }
            else
            {
                lua_pushnumber(L, v.GetDouble());
            }
            break;
        case rapidjson::kStringType:
            lua_pushlstring(L, v.GetString(), v.GetStringLength());
            break;
        case rapidjson::kArrayType:
        {
            // The size is only a hint for preallocation and is capped because lua_createtable
            // takes an int.
            lua_createtable(L, static_cast<int>(std::min<rapidjson::SizeType>(v.Size(), INT32_MAX)), 0);
            lua_Integer i = 0;
            for (const rapidjson::Value& element : v.GetArray())
            {
                PushValue(L, element);
                lua_rawseti(L, -2, ++i);
            }
            // Index 1 is absolute and refers to the first argument of the protected step at every
            // recursion level.
            lua_pushvalue(L, kArrayMark);
            lua_setmetatable(L, -2);
            break;
        }
        case rapidjson::kObjectType:
        {
            lua_createtable(L, 0,
                            static_cast<int>(std::min<rapidjson::SizeType>(v.MemberCount(), INT32_MAX)));
            for (const auto& member : v.GetObject())
            {
                lua_pushlstring(L, member.name.GetString(), member.name.GetStringLength());
                PushValue(L, member.value);
                // When a name occurs twice, the later member overwrites the earlier: {"a":1,"a":2}
                // gives a = 2.
                lua_rawset(L, -3);
            }
            lua_pushvalue(L, kObjectMark);
            lua_setmetatable(L, -2);
            break;
        }
    }
}

struct EncodeOptions
{
    bool pretty = false;
    // Without this, members come in lua_next's order, which is unspecified and may differ between
    // equal tables.
    bool sortKeys = false;
    // Affects tables without a mark; a marked one keeps its kind even when empty.
    bool emptyTableAsArray = false;
};

// Lua values -> JSON through a rapidjson writer. Reads Lua only through calls that cannot raise;
// failures are C++ exceptions. Stack index 3 holds the string "__jsontype".
template <class Writer>
class Encoder
{
public:
    Encoder(lua_State* L, Writer& w, const EncodeOptions& options) : m_L(L), m_W(w), m_Options(options) {}

    // The depth is the number of tables around the value, 0 for the root. The index may be
    // relative, since it is made absolute before Table pushes anything.
    void Value(int idx, int depth)
    {
        switch (lua_type(m_L, idx))
        {
            case LUA_TNIL:
            case LUA_TNONE:
                m_W.Null();
                break;
            case LUA_TBOOLEAN:
                m_W.Bool(lua_toboolean(m_L, idx) != 0);
                break;
            case LUA_TNUMBER:
                // The Lua subtype decides the output: the integer 1 is written as 1 and the float
                // 1.0 as 1.0.
                if (lua_isinteger(m_L, idx))
                {
                    m_W.Int64(static_cast<int64_t>(lua_tointeger(m_L, idx)));
                }
                else
                {
                    double d = static_cast<double>(lua_tonumber(m_L, idx));
                    // The writer would refuse these by returning false, and that result is not
                    // looked at here, so they are caught beforehand.
                    if (!std::isfinite(d))
                    {
                        Fail("rapidjson.encode: cannot encode NaN or infinity");
                    }
                    m_W.Double(d);
                }
                break;
            case LUA_TSTRING:
            {
                size_t len = 0;
                const char* s = lua_tolstring(m_L, idx, &len);
                m_W.String(s, Size(len));
                break;
            }
            case LUA_TLIGHTUSERDATA:
                if (lua_touserdata(m_L, idx) != nullptr)
                {
                    Fail("rapidjson.encode: cannot encode a light userdata other than rapidjson.null");
                }
                m_W.Null();
                break;
            case LUA_TTABLE:
                Table(lua_absindex(m_L, idx), depth + 1);
                break;
            default:
                Fail(std::string("rapidjson.encode: cannot encode a ") + luaL_typename(m_L, idx) + " value");
        }
    }

private:
    // Unmarked leaves the choice to the table's contents and the options; the other two settle it
    // without looking at the keys.
    enum class Kind
    {
        Unmarked,
        Array,
        Object
    };

    static rapidjson::SizeType Size(size_t len)
    {
        // The library's default SizeType has 32 bits; without this test a longer length would be
        // cut off by the cast.
        if (len > 0xffffffffu)
        {
            Fail("rapidjson.encode: string too long");
        }
        return static_cast<rapidjson::SizeType>(len);
    }

    // Goes by the __jsontype string, not by the identity of the metatable, so a metatable from
    // elsewhere with that field marks a table too.
    Kind Mark(int t) const
    {
        if (!lua_getmetatable(m_L, t))
        {
            return Kind::Unmarked;
        }
        lua_pushvalue(m_L, 3);
        Kind kind = Kind::Unmarked;
        // Raw access bypasses any __index of the metatable, which could run Lua code and raise.
        // The value replaces the key on the stack, so two slots are popped below.
        if (lua_rawget(m_L, -2) == LUA_TSTRING)
        {
            const char* s = lua_tostring(m_L, -1);
            kind = std::strcmp(s, "array") == 0    ? Kind::Array
                   : std::strcmp(s, "object") == 0 ? Kind::Object
                                                   : Kind::Unmarked;
        }
        lua_pop(m_L, 2);
        return kind;
    }

    // The length when t's keys are exactly 1..n; 0 for an empty table; -1 otherwise.
    lua_Integer SequenceLength(int t) const
    {
        lua_Integer count = 0;
        lua_Integer max = 0;
        bool sequence = true;
        lua_pushnil(m_L);
        while (lua_next(m_L, t) != 0)
        {
            lua_pop(m_L, 1);
            ++count;
            if (sequence && lua_isinteger(m_L, -1) && lua_tointeger(m_L, -1) > 0)
            {
                max = std::max(max, static_cast<lua_Integer>(lua_tointeger(m_L, -1)));
            }
            else
            {
                sequence = false;
            }
        }
        // The keys are distinct positive integers, so the largest equals their count exactly when
        // they are 1..n. Keys 1, 2, 3 give 3; keys 1 and 3 give a count of 2 but a maximum of 3,
        // hence -1.
        return sequence && max == count ? count : -1;
    }

    // A key as text: a string, or an integer in decimal.
    std::string_view KeyText(int idx, char (&buffer)[24]) const
    {
        // The view points into Lua's string or into the caller's buffer, so it is valid only while
        // the key is held and the buffer lives.
        if (lua_type(m_L, idx) == LUA_TSTRING)
        {
            size_t len = 0;
            const char* s = lua_tolstring(m_L, idx, &len);
            return std::string_view(s, len);
        }
        if (lua_isinteger(m_L, idx))
        {
            // The longest result, -9223372036854775808, has 20 characters and fits. Formatting
            // outside Lua also leaves the key unconverted, so a lua_next walk can go on from it.
            auto r = std::to_chars(buffer, buffer + sizeof buffer,
                                   static_cast<long long>(lua_tointeger(m_L, idx)));
            return std::string_view(buffer, static_cast<size_t>(r.ptr - buffer));
        }
        Fail(std::string("rapidjson.encode: table keys must be strings or integers, got ") +
             luaL_typename(m_L, idx));
    }

    void Table(int t, int depth)
    {
        // The outermost table has depth 1. A table that contains itself is stopped here before the
        // C++ stack runs out.
        if (depth > kMaxDepth)
        {
            Fail("rapidjson.encode: nesting deeper than " + std::to_string(kMaxDepth) +
                 " levels (does a table contain itself?)");
        }
        if (!lua_checkstack(m_L, 6))
        {
            Fail("rapidjson.encode: stack overflow");
        }
        Kind kind = Mark(t);
        lua_Integer length = 0;
        if (kind == Kind::Array)
        {
            // For a marked array the raw length alone counts: other keys are not written, and a
            // nil element inside it is written as null.
            length = static_cast<lua_Integer>(lua_rawlen(m_L, t));
        }
        else if (kind == Kind::Unmarked)
        {
            length = SequenceLength(t);
            // An unmarked empty table becomes {} unless the option asks for []. Keys that do not
            // form 1..n also give an object, so {[1]=5,[3]=6} is written with the names "1" and
            // "3".
            kind = length > 0 || (length == 0 && m_Options.emptyTableAsArray) ? Kind::Array : Kind::Object;
        }
        if (kind == Kind::Array)
        {
            m_W.StartArray();
            for (lua_Integer i = 1; i <= length; ++i)
            {
                lua_rawgeti(m_L, t, i);
                Value(-1, depth);
                lua_pop(m_L, 1);
            }
            m_W.EndArray();
        }
        else if (m_Options.sortKeys)
        {
            SortedObject(t, depth);
        }
        else
        {
            m_W.StartObject();
            lua_pushnil(m_L);
            while (lua_next(m_L, t) != 0)
            {
                char buffer[24];
                std::string_view key = KeyText(-2, buffer);
                m_W.Key(key.data(), Size(key.size()));
                Value(-1, depth);
                lua_pop(m_L, 1);
            }
            m_W.EndObject();
        }
    }

    void SortedObject(int t, int depth)
    {
        // Every key is copied onto the stack (the table keeps them alive), then written in order.
        int base = lua_gettop(m_L);
        lua_pushnil(m_L);
        while (lua_next(m_L, t) != 0)
        {
            lua_pop(m_L, 1);
            if (!lua_checkstack(m_L, 3))
            {
                Fail("rapidjson.encode: stack overflow");
            }
            // The copy is what the next lua_next consumes, and the original stays below. After k1
            // the stack is k1 k1, after k2 it is k1 k2 k2, and the end of the walk leaves k1 to
            // kn.
            lua_pushvalue(m_L, -1);
        }
        int count = lua_gettop(m_L) - base;
        struct Entry
        {
            std::string key;
            int idx;
        };
        std::vector<Entry> entries;
        entries.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i)
        {
            char buffer[24];
            // The text is copied because an integer key's view points into a buffer that ends with
            // this iteration.
            entries.push_back({std::string(KeyText(base + i, buffer)), base + i});
        }
        // Compares bytes, not numbers, so the key 10 comes before the key 2.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
        m_W.StartObject();
        for (const Entry& e : entries)
        {
            m_W.Key(e.key.data(), Size(e.key.size()));
            // Looks the value up by the original key, since the integer 1 and the string "1" are
            // different keys in Lua.
            lua_pushvalue(m_L, e.idx);
            lua_rawget(m_L, t);
            Value(-1, depth);
            lua_pop(m_L, 1);
        }
        m_W.EndObject();
        lua_settop(m_L, base);
    }

    lua_State* m_L;
    Writer& m_W;
    const EncodeOptions& m_Options;
};

// Any value but nil and false turns an option on. lua_getfield may run a metamethod and raise, so
// Encode reads the options before it enters CallCpp.
bool OptionFlag(lua_State* L, int options, const char* name)
{
    lua_getfield(L, options, name);
    bool on = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return on;
}

int Decode(lua_State* L)
{
    size_t len = 0;
    const char* text = luaL_checklstring(L, 1, &len);
    // Excess length is reported as nil and a message, like a syntax error, before any parsing
    // work.
    if (len > kMaxTextBytes)
    {
        lua_pushnil(L);
        lua_pushfstring(L, "text too long (%I bytes; at most %I)", static_cast<lua_Integer>(len),
                        static_cast<lua_Integer>(kMaxTextBytes));
        return 2;
    }
    return Script::Boundary::CallCpp(
        L,
        [text, len](lua_State* L) -> int
        {
            rapidjson::Document doc;
            Parse parse(text, len);
            doc.Populate(parse);
            if (!parse.Ok())
            {
                std::string message = parse.Message();
                lua_pushnil(L);
                auto step = [&message](lua_State* L) noexcept -> int
                {
                    lua_pushlstring(L, message.data(), message.size());
                    return 1;
                };
                return Script::Boundary::Protect(L, 0, 1, step) == LUA_OK ? 2 : Script::Boundary::kRaiseTop;
            }
            const rapidjson::Value& root = doc;
            auto step = [&root](lua_State* L) noexcept -> int
            {
                PushValue(L, root);
                return 1;
            };
            // Upvalue indexes refer to the running function, so the marks are fetched here and
            // handed to the protected step as its two arguments.
            lua_pushvalue(L, lua_upvalueindex(kArrayMark));
            lua_pushvalue(L, lua_upvalueindex(kObjectMark));
            return Script::Boundary::Protect(L, 2, 1, step) == LUA_OK ? 1 : Script::Boundary::kRaiseTop;
        });
}

int Encode(lua_State* L)
{
    // An explicit nil is accepted and encodes as null; a call without arguments raises.
    luaL_checkany(L, 1);
    EncodeOptions options;
    if (!lua_isnoneornil(L, 2))
    {
        luaL_checktype(L, 2, LUA_TTABLE);
        options.pretty = OptionFlag(L, 2, "pretty");
        options.sortKeys = OptionFlag(L, 2, "sort_keys");
        options.emptyTableAsArray = OptionFlag(L, 2, "empty_table_as_array");
    }
    // Pads or cuts the stack to two slots so that the string pushed next lands at index 3, where
    // Encoder::Mark expects it. It is pushed out here because creating it may raise.
    lua_settop(L, 2);
    lua_pushliteral(L, "__jsontype");
    return Script::Boundary::CallCpp(
        L,
        [&options](lua_State* L) -> int
        {
            rapidjson::StringBuffer buffer;
            if (options.pretty)
            {
                // PrettyWriter and Writer are different types and their calls are not virtual, so
                // each branch instantiates its own Encoder.
                rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
                Encoder(L, writer, options).Value(1, 0);
            }
            else
            {
                rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                Encoder(L, writer, options).Value(1, 0);
            }
            auto step = [&buffer](lua_State* L) noexcept -> int
            {
                lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
                return 1;
            };
            return Script::Boundary::Protect(L, 0, 1, step) == LUA_OK ? 1 : Script::Boundary::kRaiseTop;
        });
}

// Marks a given table in place and returns that same table, replacing any metatable it had.
// Without an argument, or with nil, a new table is marked.
int Mark(lua_State* L, int mark)
{
    if (lua_isnoneornil(L, 1))
    {
        lua_newtable(L);
    }
    else
    {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_pushvalue(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(mark));
    lua_setmetatable(L, -2);
    return 1;
}

int Array(lua_State* L)
{
    return Mark(L, kArrayMark);
}

int Object(lua_State* L)
{
    return Mark(L, kObjectMark);
}

const luaL_Reg kFunctions[] = {
    {"decode", &Decode}, {"encode", &Encode}, {"array", &Array}, {"object", &Object}, {nullptr, nullptr},
};

// The metatable holds no metamethods, so a marked table behaves like a plain one in Lua code.
void PushMark(lua_State* L, const char* kind)
{
    lua_createtable(L, 0, 1);
    lua_pushstring(L, kind);
    lua_setfield(L, -2, "__jsontype");
}

}  // namespace

extern "C" int luaopen_rapidjson(lua_State* L)
{
    luaL_newlibtable(L, kFunctions);
    // Pushed in upvalue order, array as 1 and object as 2; luaL_setfuncs then pops both after
    // giving them to each function.
    PushMark(L, "array");
    PushMark(L, "object");
    luaL_setfuncs(L, kFunctions, 2);
    // The same null pointer that PushValue produces, so decoded nulls compare equal to
    // rapidjson.null.
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, -2, "null");
    return 1;
}
