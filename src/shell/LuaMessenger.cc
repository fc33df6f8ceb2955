// LuaMessenger: the primitive conversions, the broadcast's argument description and the
// listener table shared with Platform::Messenger.
#include "kestrel/shell/LuaMessenger.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/platform/Messenger.h"
#include "kestrel/script/BoundCall.h"

using Platform::Messenger;
using Script::ScriptDelegate;
using Script::ScriptType;
using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::InvalidCastException;
using VEX::Kestrel::Core::OverflowException;
using VEX::Kestrel::Engine::Log;
using Code = ScriptType::Code;

namespace
{

// Null means that no map has been made yet; MessageNameTypeMap fills it on demand and Reset brings
// it back to null.
std::shared_ptr<KTOV_Lumen::Slot::ScriptDictionary>& Map()
{
    static std::shared_ptr<KTOV_Lumen::Slot::ScriptDictionary> s_Map;
    return s_Map;
}

// The initialiser registers Reset while the program's static objects are set up. The variable
// exists only to trigger that call, and its value is never read.
[[maybe_unused]] const bool s_Joined = Engine::GlobalState::Join(&LuaMessenger::Reset);

std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Blank or empty text gives an empty string; the conversions test for that themselves and
    // treat it as a format error, not as zero.
    if (first == std::string_view::npos)
    {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

double ParseNumber(std::string_view text)
{
    const std::string trimmed = Trim(text);
    double value = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (begin != end && *begin == '+')
    {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text has to be consumed, so "1.5x" is a format error. This is tested before the
    // range, which leaves the overflow below to well-formed numbers such as "1e999".
    if (trimmed.empty() || ec == std::errc::invalid_argument || ptr != end)
    {
        throw FormatException();
    }
    if (ec == std::errc::result_out_of_range)
    {
        throw OverflowException("Value was either too large or too small.");
    }
    return value;
}

// Inclusive limits of an integer type, with the name used in the overflow message. Doubles hold
// the limits of the types up to 32 bits exactly.
struct Range
{
    const char* name;
    double min;
    double max;
};

Range RangeOf(Code code)
{
    switch (code)
    {
        case Code::Byte:
            return {"an unsigned byte", 0, 255};
        case Code::Int16:
            return {"an Int16", -32768, 32767};
        case Code::UInt16:
            return {"a UInt16", 0, 65535};
        case Code::Int32:
            return {"an Int32", -2147483648.0, 2147483647.0};
        case Code::UInt32:
            return {"a UInt32", 0, 4294967295.0};
        default:
            break;
    }
    // The upper limit is not representable as a double and becomes 2^63. ToInteger therefore needs
    // care at that edge for Int64.
    return {"an Int64", -9223372036854775808.0, 9223372036854775807.0};
}

// A Lua number or text as an integer of `code`: floating values round half to even; NaN and
// values beyond the type are an overflow.
int64_t ToInteger(lua_State* L, int idx, Code code)
{
    const Range range = RangeOf(code);
    auto overflow = [&] {
        return OverflowException("Value was either too large or too small for " + std::string(range.name) +
                                 ".");
    };
    int isInteger = 0;
    if (lua_type(L, idx) == LUA_TNUMBER)
    {
        const lua_Integer i = lua_tointegerx(L, idx, &isInteger);
        // Lua also reports a float with a whole value as an integer, so 2.0 takes this exact path.
        // Only fractional values, and those beyond 64 bits, go on to the rounding below.
        if (isInteger)
        {
            // For Int64 this test never fires: the largest integer becomes 2^63 as a double, which
            // equals the limit and does not exceed it.
            if (static_cast<double>(i) < range.min || static_cast<double>(i) > range.max)
            {
                throw overflow();
            }
            return i;
        }
    }
    double v = 0;
    if (lua_type(L, idx) == LUA_TNUMBER)
    {
        v = lua_tonumber(L, idx);
    }
    else
    {
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        std::string_view text(s, len);
        // Integer text converts without rounding, as the general conversion parses it.
        const std::string trimmed = Trim(text);
        int64_t parsed = 0;
        auto [ptr, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), parsed);
        // Text too long for 64 bits is an overflow for any target type, so this case is separated
        // from malformed text before the format test.
        if (ec == std::errc::result_out_of_range)
        {
            throw overflow();
        }
        // Text must be a whole number: the string "2.5" is a format error here, although the Lua
        // number 2.5 would be rounded to 2.
        if (trimmed.empty() || ec != std::errc() || ptr != trimmed.data() + trimmed.size())
        {
            throw FormatException();
        }
        // The text was parsed as 64 bits, so the narrower type still has to be checked: "300"
        // parses but overflows a Byte.
        if (static_cast<double>(parsed) < range.min || static_cast<double>(parsed) > range.max)
        {
            throw overflow();
        }
        return parsed;
    }
    // nearbyint rounds half to even in the default rounding mode.
    const double rounded = std::nearbyint(v);
    // The comparisons are negated so that NaN, which fails both, counts as an overflow. The range
    // is checked after rounding: for a Byte, 254.5 becomes 254 and passes, while 255.5 becomes 256
    // and is refused. For Int64 the value 2^63 must be excluded, because casting it would be
    // undefined.
    if (!(rounded >= range.min) || !(rounded < range.max + 1) ||
        (code == Code::Int64 && rounded >= 9223372036854775808.0))
    {
        throw overflow();
    }
    return static_cast<int64_t>(rounded);
}

std::string NumberText(lua_State* L, int idx)
{
    int isInteger = 0;
    const lua_Integer i = lua_tointegerx(L, idx, &isInteger);
    // lua_tointegerx also succeeds for floats such as 3.0, so lua_isinteger is asked too; true
    // integers print all their digits without passing through a double.
    if (isInteger && lua_isinteger(L, idx))
    {
        return std::to_string(i);
    }
    const double v = lua_tonumber(L, idx);
    // Whole floats below 1e15 print like integers, so 3.0 gives "3". The limit also keeps the cast
    // to int64_t well within range.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    {
        return std::to_string(static_cast<int64_t>(v));
    }
    char buffer[64];
    // Gives the shortest text that reads back as the same double, for example "0.1". The buffer is
    // larger than any such text.
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("NaN");
}

// The general conversion of a Lua value to a primitive type.
std::any ConvertPrimitive(lua_State* L, int idx, Code code)
{
    const int type = lua_type(L, idx);
    // Nil is refused for each target, String included; CastType then logs it and hands back the
    // original value.
    if (type == LUA_TNIL || type == LUA_TNONE)
    {
        throw InvalidCastException("Null object cannot be converted to a value type.");
    }
    if (type != LUA_TNUMBER && type != LUA_TSTRING && type != LUA_TBOOLEAN)
    {
        throw InvalidCastException("Object must implement IConvertible.");
    }
    if (type == LUA_TBOOLEAN)
    {
        const bool b = lua_toboolean(L, idx) != 0;
        switch (code)
        {
            case Code::Boolean:
                return std::any(b);
            case Code::String:
                return std::any(std::string(b ? "True" : "False"));
            case Code::Single:
                return std::any(b ? 1.0f : 0.0f);
            case Code::Double:
                return std::any(b ? 1.0 : 0.0);
            default:
                // For the integer types the boolean is replaced on the stack by 1 or 0 and then
                // converted like a number. This overwrites the slot at idx, so callers must pass a
                // copy.
                lua_pushinteger(L, b ? 1 : 0);
                lua_replace(L, idx);
                break;
        }
    }
    switch (code)
    {
        case Code::Boolean:
        {
            if (lua_type(L, idx) == LUA_TNUMBER)
            {
                // Numbers follow the zero test and not Lua's own truth rule, under which 0 is
                // true: 0 gives false and 0.5 gives true.
                return std::any(lua_tonumber(L, idx) != 0);
            }
            const std::string text = Trim(lua_tostring(L, idx));
            std::string lower;
            for (char c : text)
            {
                // Only ASCII letters are folded, independent of the locale, so " TRUE " is
                // accepted. The error below still shows the text in its own case.
                lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            }
            if (lower == "true" || lower == "false")
            {
                return std::any(lower == "true");
            }
            throw FormatException("String '" + text + "' was not recognized as a valid Boolean.");
        }
        case Code::String:
            if (lua_type(L, idx) == LUA_TNUMBER)
            {
                return std::any(NumberText(L, idx));
            }
            return std::any(std::string(lua_tostring(L, idx)));
        case Code::Single:
        case Code::Double:
        {
            const double v =
                lua_type(L, idx) == LUA_TNUMBER ? lua_tonumber(L, idx) : ParseNumber(lua_tostring(L, idx));
            if (code == Code::Double)
            {
                return std::any(v);
            }
            // A finite double beyond the float range must be caught before the cast, which would
            // be undefined for it. Infinities and NaN have a float form and pass through.
            if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
            {
                throw OverflowException("Value was either too large or too small for a Single.");
            }
            return std::any(static_cast<float>(v));
        }
        case Code::Byte:
            // ToInteger has already checked the limits of this code, so the narrowing casts here
            // and below lose nothing.
            return std::any(static_cast<uint8_t>(ToInteger(L, idx, code)));
        case Code::Int16:
            return std::any(static_cast<int16_t>(ToInteger(L, idx, code)));
        case Code::UInt16:
            return std::any(static_cast<uint16_t>(ToInteger(L, idx, code)));
        case Code::Int32:
            return std::any(static_cast<int32_t>(ToInteger(L, idx, code)));
        case Code::UInt32:
            return std::any(static_cast<uint32_t>(ToInteger(L, idx, code)));
        case Code::Int64:
            return std::any(ToInteger(L, idx, code));
        case Code::Object:
            break;
    }
    throw InvalidCastException("Object must implement IConvertible.");
}

// The type of a Lua value as the broadcast's error line names it.
std::string ValueTypeName(lua_State* L, int idx)
{
    switch (lua_type(L, idx))
    {
        case LUA_TNIL:
        case LUA_TNONE:
            return "null";
        case LUA_TBOOLEAN:
            return "System.Boolean";
        case LUA_TNUMBER:
            // The name follows how Lua stores the number, not its value: 2 is System.Int64 and 2.0
            // is System.Double.
            return lua_isinteger(L, idx) ? "System.Int64" : "System.Double";
        case LUA_TSTRING:
            return "System.String";
        default:
            break;
    }
    return Script::Convert::TypeNameAt(L, idx);
}

std::string ValueText(lua_State* L, int idx)
{
    switch (lua_type(L, idx))
    {
        case LUA_TNIL:
        case LUA_TNONE:
            return "";
        case LUA_TBOOLEAN:
            return lua_toboolean(L, idx) ? "True" : "False";
        case LUA_TNUMBER:
            return NumberText(L, idx);
        case LUA_TSTRING:
            // Numbers were handled above, so this call sees only strings. On a number it would
            // change the stack value in place and the type printed next to it would be wrong.
            return lua_tostring(L, idx);
        default:
            break;
    }
    // Tables, functions and userdata have no text form here; their type name stands in for the
    // value.
    return ValueTypeName(L, idx);
}

// The copy of the Lua value at idx that a conversion may change in place.
int Scratch(lua_State* L, int idx)
{
    // Two slots are reserved: one for the copy and one for the integer that ConvertPrimitive
    // pushes when it replaces a boolean.
    luaL_checkstack(L, 2, "cast");
    lua_pushvalue(L, idx);
    return lua_gettop(L);
}

std::shared_ptr<ScriptDelegate> DelegateAt(lua_State* L, int idx)
{
    std::shared_ptr<ScriptDelegate> d = Script::LuaConvert<std::shared_ptr<ScriptDelegate>>::Get(L, idx);
    // A missing handler is refused before Messenger is involved, for adding and removing alike.
    if (!d)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("handler");
    }
    return d;
}

// Describes a delegate by the C++ types of its arguments, in order. Adding and removing both build
// it here, so the same delegate type gives the same signature each time.
Messenger::Signature SignatureOf(const ScriptType& type)
{
    Messenger::Signature signature;
    for (const ScriptType& arg : type.arguments())
    {
        signature.args.push_back(arg.CppType());
    }
    return signature;
}

}  // namespace

std::shared_ptr<KTOV_Lumen::Slot::ScriptDictionary> LuaMessenger::MessageNameTypeMap()
{
    if (!Map())
    {
        // Keys are strings and values are script types; LuaCreateDelegate relies on both when it
        // looks up an event.
        Map() = std::make_shared<KTOV_Lumen::Slot::ScriptDictionary>(ScriptType::Primitive(Code::String),
                                                                     ScriptType::TypeType());
    }
    return Map();
}

void LuaMessenger::SetMessageNameTypeMap(std::shared_ptr<KTOV_Lumen::Slot::ScriptDictionary> map)
{
    // Null is refused because it stands for "not made yet": the next read would silently replace
    // it with an empty map.
    if (!map)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("value");
    }
    Map() = std::move(map);
}

void LuaMessenger::Reset()
{
    // Only this share is released. A caller that still holds the old map keeps it, but later
    // lookups use a new, empty one.
    Map().reset();
}

std::any LuaMessenger::CastType(lua_State* L, const ScriptType& type, int idx)
{
    // Made absolute first, because the scratch copy grows the stack and a relative index would
    // then point elsewhere: with three values, -1 is fixed as 3.
    idx = lua_absindex(L, idx);
    const int top = lua_gettop(L);
    try
    {
        // Primitive conversion may overwrite its slot and so works on a copy; the other kinds read
        // the original value directly.
        std::any result = type.kind() == ScriptType::Kind::Primitive
                              ? ConvertPrimitive(L, Scratch(L, idx), type.code())
                              : type.Read(L, idx);
        lua_settop(L, top);
        return result;
    }
    catch (const std::exception& e)
    {
        // The copy goes first, and the log line and the result then use the untouched original. A
        // failed cast does not throw: the caller gets the value back as a LuaValue and can tell
        // the failure by that type.
        lua_settop(L, top);
        Log::Error(std::string(e.what()) + " : Unknow cast type : " + type.Name() +
                   ", valueObj type : " + ValueTypeName(L, idx));
        return std::any(Script::LuaValue::FromStack(L, idx));
    }
}

int LuaMessenger::LuaCreateDelegate(lua_State* L)
{
    const std::string eventType = Script::LuaConvert<std::string>::Get(L, 1);
    Script::LuaFunction fn = Script::LuaFunction::FromStack(L, 2);
    const std::any key(eventType);
    const std::any* found = MessageNameTypeMap()->Find(key);
    // An unregistered event is reported and gives nil, so the script goes on; an event registered
    // with something other than a delegate type throws below.
    if (found == nullptr)
    {
        Log::Error("You should register eventType : " + eventType + " first!");
        lua_pushnil(L);
        return 1;
    }
    const auto* type = std::any_cast<ScriptType>(found);
    if (type == nullptr || type->kind() != ScriptType::Kind::Delegate)
    {
        throw VEX::Kestrel::Core::ArgumentException("Type must derive from Delegate.", "type");
    }
    // The registered type supplies the argument types, which LuaAddListener later passes to
    // Messenger as the signature.
    std::shared_ptr<ScriptDelegate> d = ScriptDelegate::FromFunction(*type, fn);
    return Script::Detail::PushResult<std::shared_ptr<ScriptDelegate>>(L, d);
}

int LuaMessenger::LuaAddListener(lua_State* L)
{
    const std::string eventType = Script::LuaConvert<std::string>::Get(L, 1);
    std::shared_ptr<ScriptDelegate> d = DelegateAt(L, 2);
    Messenger::AddListener(eventType, SignatureOf(d->type()), d->call());
    return 0;
}

int LuaMessenger::LuaRemoveListener(lua_State* L)
{
    const std::string eventType = Script::LuaConvert<std::string>::Get(L, 1);
    std::shared_ptr<ScriptDelegate> d = DelegateAt(L, 2);
    Messenger::RemoveListener(eventType, SignatureOf(d->type()), d->call());
    return 0;
}

int LuaMessenger::LuaBroadcast(lua_State* L)
{
    const std::string eventType = Script::LuaConvert<std::string>::Get(L, 1);
    // The event name takes the first stack slot, so the values start at index 2.
    const int n = lua_gettop(L) - 1;
    if (n < 1 || n > 3)
    {
        throw VEX::Kestrel::Core::ArgumentException("Broadcast takes one to three values.");
    }
    const Messenger::Signature* signature = Messenger::SignatureOf(eventType);
    // An event without a signature has nobody to receive it, so the values are dropped without an
    // error.
    if (signature == nullptr)
    {
        return 0;
    }
    // Taken before the call, so the error message does not depend on the signature pointer after
    // listeners have run.
    const std::string expected = signature->Text();
    try
    {
        std::vector<std::any> args;
        // Values are converted only when the listeners take at least that many. Three values for a
        // two-argument event all go on as raw LuaValues, and judging the mismatch is left to
        // Broadcast.
        const bool convert = signature->args.size() >= static_cast<size_t>(n);
        for (int i = 0; i < n; ++i)
        {
            args.push_back(
                convert ? CastType(L, ScriptType::ForCpp(L, signature->args[static_cast<size_t>(i)]), i + 2)
                        : std::any(Script::LuaValue::FromStack(L, i + 2)));
        }
        Messenger::Broadcast(eventType, args);
    }
    catch (const std::exception& e)
    {
        // Lists the original Lua values, not the converted ones: 5 and "a" give "arg1 = 5,
        // typeof(arg1) = System.Int64, arg2 = a, typeof(arg2) = System.String".
        std::string description;
        for (int i = 0; i < n; ++i)
        {
            const std::string name = "arg" + std::to_string(i + 1);
            description += (i > 0 ? ", " : "") + name + " = " + ValueText(L, i + 2) + ", typeof(" + name +
                           ") = " + ValueTypeName(L, i + 2);
        }
        Log::Error(std::string(e.what()) + ":" + description);
        throw Messenger::SignatureError("Cannot broadcast for message '" + eventType +
                                        "' with these arguments: its listeners take " + expected + ".");
    }
    return 0;
}

int LuaMessenger::LuaCastType(lua_State* L)
{
    const ScriptType type = ScriptType::At(L, 1);
    std::any value = CastType(L, type, 2);
    if (const auto* unchanged = std::any_cast<Script::LuaValue>(&value))
    {
        // A LuaValue that was not asked for is the mark of a failed cast, and the script gets its
        // own value back unchanged. If the target type is LuaValue itself, the result is genuine
        // and goes through the normal push.
        if (type.CppType() != typeid(Script::LuaValue))
        {
            unchanged->PushTo(L);
            return 1;
        }
    }
    // The push runs through Protect, which reports its outcome as a status; any status but LUA_OK
    // is answered with kRaiseTop in place of a result count.
    auto step = [&](lua_State* L) noexcept -> int
    {
        type.Push(L, value);
        return 1;
    };
    return Script::Boundary::Protect(L, 0, 1, step) == LUA_OK ? 1 : Script::Boundary::kRaiseTop;
}
