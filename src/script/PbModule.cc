// The "pb" module over libprotobuf's descriptor pool, dynamic messages and reflection.
#include "kestrel/script/PbModule.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/common.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kestrel/script/LuaBoundary.h"

namespace
{

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::DynamicMessageFactory;
using google::protobuf::EnumValueDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Turns Lua tables into protobuf bytes and back, using schemas loaded at run time instead of
// generated classes. Load adds files to the descriptor pool of one PbState, which the module
// functions share as their first upvalue; Encode and Decode find a message type there by name and
// have the factory make an instance. Encoder then fills that message from a table, and Decoder
// pushes a parsed one as a table. Code that owns C++ objects reports errors by throwing, while
// pushes that may raise run inside Boundary::Protect. A type has to be loaded before its name can
// be used.
constexpr int kMaxDepth = 100;
// Registry name of the metatable that carries GcState. A second opening of the module in the same
// VM finds the metatable under this name and reuses it.
const char kStateMetatable[] = "kestrel.pb.state";

// The schemas one VM has loaded; the factory makes dynamic messages of the pool's types.
struct PbState
{
    // Declared before the factory, which takes its address and builds prototypes from its
    // descriptors. Members are destroyed in reverse order, so the factory and its prototypes go
    // first, while the descriptors still exist.
    DescriptorPool pool;
    // Owns the prototype of each type it has been asked for. Messages made from them depend on it,
    // so they must be destroyed before the state is.
    DynamicMessageFactory factory{&pool};
};

// The upvalue is a userdata that holds a PbState*, so its address is a PbState** and needs two
// dereferences. This works only in functions registered with that userdata as upvalue 1, as
// luaopen_pb does.
PbState& StateOf(lua_State* L)
{
    return **static_cast<PbState**>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Finalizer of the slot userdata. The module functions hold the slot as an upvalue, so the state
// lives as long as any of them can still be reached.
int GcState(lua_State* L)
{
    PbState** slot = static_cast<PbState**>(lua_touserdata(L, 1));
    // The slot is still null when creating the state failed; deleting null does nothing. Clearing
    // it afterwards makes a repeated call harmless as well.
    delete *slot;
    *slot = nullptr;
    return 0;
}

// Throwing unwinds the C++ frames, so messages and strings under way are destroyed. A Lua error
// raised directly here could jump over their destructors.
[[noreturn]] void Fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// Names the field in full and the Lua type found, as in "pb.encode: field 'pkg.Msg.id': integer
// expected, got string". The index must still refer to the offending value when this is called.
[[noreturn]] void FieldMismatch(lua_State* L, int idx, const FieldDescriptor* f, const char* expected)
{
    Fail("pb.encode: field '" + f->full_name() + "': " + expected + " expected, got " +
         luaL_typename(L, idx));
}

// Strings of reflection read through here, so no std::string lives in the frames that push.
std::string& Scratch()
{
    // One string per thread, overwritten by the next read that needs it. A caller has to hand its
    // content to Lua before reading another string, as PushSingle and PushElement do.
    thread_local std::string s_Scratch;
    return s_Scratch;
}

// Throws instead of returning null, so callers use the result unchecked. The last parameter serves
// as the prefix of the error text.
const Descriptor* FindMessage(PbState& state, const char* name, const char* function)
{
    std::string_view n(name);
    // One leading dot is dropped: ".pkg.Msg" is looked up as "pkg.Msg", while "..pkg.Msg" still
    // starts with a dot and is not found. The empty test comes first because front() on an empty
    // view is undefined.
    if (!n.empty() && n.front() == '.')
    {
        n.remove_prefix(1);
    }
    const Descriptor* d = state.pool.FindMessageTypeByName(std::string(n));
    if (d == nullptr)
    {
        Fail(std::string(function) + ": unknown message type '" + name + "'");
    }
    return d;
}

// The file that defines the enum decides, not the file of the field: a proto2 message may use an
// enum from a proto3 file, and that enum accepts undeclared numbers.
bool IsOpenEnum(const FieldDescriptor* f)
{
    return f->enum_type()->file()->syntax() == FileDescriptor::SYNTAX_PROTO3;
}

// Lua table -> message. Reads Lua only through calls that cannot raise; every failure is a C++
// exception, which the module's CallCpp turns into a Lua error.
class Encoder
{
public:
    Encoder(lua_State* L, PbState& state) : m_L(L), m_State(state) {}

    // Sets one field for each key of the table and recurses through SetSingle and AddElement for
    // submessages. The table index must be absolute, since the walk pushes above it. Fields are
    // set in lua_next's unspecified order, so when a table names two members of one oneof,
    // whichever is visited last remains.
    void Fill(Message& m, int table, int depth)
    {
        // The top message has depth 1, so 100 levels pass and the 101st fails. This also ends the
        // recursion for a table that contains itself.
        if (depth > kMaxDepth)
        {
            Fail("pb.encode: message nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        // lua_checkstack reports failure by its result, where luaL_checkstack would raise past
        // live C++ objects. The reserve covers the key and value here and the element FillRepeated
        // pushes without a check of its own.
        if (!lua_checkstack(m_L, 6))
        {
            Fail("pb.encode: stack overflow");
        }
        const Descriptor* d = m.GetDescriptor();
        lua_pushnil(m_L);
        while (lua_next(m_L, table) != 0)
        {
            int key = lua_gettop(m_L) - 1;
            int value = key + 1;
            // Must precede lua_tolstring, which converts a number key to a string in place; the
            // next lua_next would then look for a key the table does not have.
            if (lua_type(m_L, key) != LUA_TSTRING)
            {
                Fail("pb.encode: message '" + d->full_name() + "' has a key of type " +
                     luaL_typename(m_L, key) + "; field names are strings");
            }
            size_t len = 0;
            // Taking the length from Lua keeps embedded zero bytes, so a key such as "id\0x" does
            // not pass for "id".
            const char* s = lua_tolstring(m_L, key, &len);
            const FieldDescriptor* f = d->FindFieldByName(std::string(s, len));
            if (f == nullptr)
            {
                Fail("pb.encode: message '" + d->full_name() + "' has no field '" + std::string(s, len) +
                     "'");
            }
            // Maps are tested first because protobuf also reports a map field as repeated, its
            // elements being entry messages. In the other order a map would be read as a sequence.
            if (f->is_map())
            {
                FillMap(m, f, value, depth);
            }
            else if (f->is_repeated())
            {
                FillRepeated(m, f, value, depth);
            }
            else
            {
                SetSingle(m, f, value, depth);
            }
            // Drops the value and leaves the key on top, where lua_next expects it.
            lua_settop(m_L, key);
        }
    }

private:
    // The type test comes first because lua_tointegerx also accepts numeric strings, and "12" is
    // meant to be refused for an integer field.
    int64_t Integer(int idx, const FieldDescriptor* f) const
    {
        if (lua_type(m_L, idx) != LUA_TNUMBER)
        {
            FieldMismatch(m_L, idx, f, "integer");
        }
        int ok = 0;
        // A float with an integral value converts, 3.0 giving 3. For 1.5, NaN or a float of 2^63
        // ok becomes 0.
        lua_Integer v = lua_tointegerx(m_L, idx, &ok);
        if (!ok)
        {
            Fail("pb.encode: field '" + f->full_name() + "': number has no integer representation");
        }
        return v;
    }

    // Narrows by value, not by bits. For uint32_t both -1 and 4294967296 are refused, where a bare
    // cast would give 4294967295 and 0.
    template <class T>
    T Ranged(int idx, const FieldDescriptor* f) const
    {
        int64_t v = Integer(idx, f);
        if (!std::in_range<T>(v))
        {
            Fail("pb.encode: field '" + f->full_name() + "': " + std::to_string(v) + " is out of range");
        }
        return static_cast<T>(v);
    }

    double Number(int idx, const FieldDescriptor* f) const
    {
        if (lua_type(m_L, idx) != LUA_TNUMBER)
        {
            FieldMismatch(m_L, idx, f, "number");
        }
        // Integers are accepted too, but a double holds them exactly only up to 2^53:
        // 9007199254740993 becomes 9007199254740992.
        return static_cast<double>(lua_tonumber(m_L, idx));
    }

    // Converting a finite double outside the float range is undefined in C++, so such values
    // become an infinity by hand: 1e39 gives +infinity and -1e39 gives -infinity. NaN and
    // infinities go through the plain cast.
    static float ToFloat(double v)
    {
        if (std::isfinite(v) && std::fabs(v) > FLT_MAX)
        {
            return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        }
        return static_cast<float>(v);
    }

    // lua_toboolean takes everything but nil and false as true, the number 0 included, so other
    // types are refused before it is asked.
    bool Bool(int idx, const FieldDescriptor* f) const
    {
        if (lua_type(m_L, idx) != LUA_TBOOLEAN)
        {
            FieldMismatch(m_L, idx, f, "boolean");
        }
        return lua_toboolean(m_L, idx) != 0;
    }

    // Serves string and bytes fields alike and returns a copy that owns its bytes. Numbers are
    // refused because lua_tolstring would convert them in place, which allocates and may raise.
    std::string String(int idx, const FieldDescriptor* f) const
    {
        if (lua_type(m_L, idx) != LUA_TSTRING)
        {
            FieldMismatch(m_L, idx, f, "string");
        }
        size_t len = 0;
        const char* s = lua_tolstring(m_L, idx, &len);
        // Bytes fields and proto2 strings skip the check and take arbitrary content. The length
        // test guards the cast to int, so a proto3 string longer than INT_MAX ends in the same
        // error.
        if (f->type() == FieldDescriptor::TYPE_STRING &&
            f->file()->syntax() == FileDescriptor::SYNTAX_PROTO3 &&
            (len > INT_MAX || !google::protobuf::internal::IsStructurallyValidUTF8(s, static_cast<int>(len))))
        {
            // Protobuf refuses to parse such a message, so refuse to write it.
            Fail("pb.encode: field '" + f->full_name() + "': string is not valid UTF-8");
        }
        return std::string(s, len);
    }

    // A Lua string is looked up as a value name, so "1" is not read as the number 1. Numbers must
    // fit int32_t, and for a closed enum they must also be declared.
    int Enum(int idx, const FieldDescriptor* f) const
    {
        if (lua_type(m_L, idx) == LUA_TSTRING)
        {
            size_t len = 0;
            const char* s = lua_tolstring(m_L, idx, &len);
            const EnumValueDescriptor* v = f->enum_type()->FindValueByName(std::string(s, len));
            if (v == nullptr)
            {
                Fail("pb.encode: field '" + f->full_name() + "': enum '" + f->enum_type()->full_name() +
                     "' has no value '" + std::string(s, len) + "'");
            }
            return v->number();
        }
        if (lua_type(m_L, idx) != LUA_TNUMBER)
        {
            FieldMismatch(m_L, idx, f, "enum name or number");
        }
        int number = Ranged<int32_t>(idx, f);
        // Proto2 parsers put an undeclared number of a closed enum among the unknown fields, so
        // the field would read back as unset. It is refused here instead.
        if (!IsOpenEnum(f) && f->enum_type()->FindValueByNumber(number) == nullptr)
        {
            Fail("pb.encode: field '" + f->full_name() + "': enum '" + f->enum_type()->full_name() +
                 "' has no value " + std::to_string(number));
        }
        return number;
    }

    // Guards the raw table calls that follow in the callers, since lua_next on another type is
    // undefined. Userdata that merely behaves like a table is refused too.
    void CheckTable(int idx, const FieldDescriptor* f) const
    {
        if (lua_type(m_L, idx) != LUA_TTABLE)
        {
            FieldMismatch(m_L, idx, f, "table");
        }
    }

    // Writes a singular field, or the key or value of a map entry. Reflection treats a singular
    // setter used on a repeated field as a fatal error, which is why AddElement repeats the switch
    // with the Add calls. The index must be absolute, because a message value is passed on to
    // Fill.
    void SetSingle(Message& m, const FieldDescriptor* f, int idx, int depth)
    {
        const Reflection* r = m.GetReflection();
        switch (f->cpp_type())
        {
            case FieldDescriptor::CPPTYPE_INT32:
                r->SetInt32(&m, f, Ranged<int32_t>(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                r->SetInt64(&m, f, Integer(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_UINT32:
                r->SetUInt32(&m, f, Ranged<uint32_t>(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_UINT64:
                // Keeps the bit pattern, so -1 is written as 18446744073709551615. Decoder casts
                // the other way, and values above 2^63-1 survive the round trip.
                r->SetUInt64(&m, f, static_cast<uint64_t>(Integer(idx, f)));
                break;
            case FieldDescriptor::CPPTYPE_DOUBLE:
                r->SetDouble(&m, f, Number(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_FLOAT:
                r->SetFloat(&m, f, ToFloat(Number(idx, f)));
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                r->SetBool(&m, f, Bool(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_ENUM:
                r->SetEnumValue(&m, f, Enum(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_STRING:
                r->SetString(&m, f, String(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_MESSAGE:
                CheckTable(idx, f);
                // MutableMessage creates the submessage before Fill reads any key, so an empty
                // table still makes the field present. The parent message owns the result.
                Fill(*r->MutableMessage(&m, f, &m_State.factory), idx, depth + 1);
                break;
        }
    }

    // Appends one value, so the order of calls is the order of the elements. It shares the value
    // readers with SetSingle, and therefore the same type and range rules.
    void AddElement(Message& m, const FieldDescriptor* f, int idx, int depth)
    {
        const Reflection* r = m.GetReflection();
        switch (f->cpp_type())
        {
            case FieldDescriptor::CPPTYPE_INT32:
                r->AddInt32(&m, f, Ranged<int32_t>(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                r->AddInt64(&m, f, Integer(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_UINT32:
                r->AddUInt32(&m, f, Ranged<uint32_t>(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_UINT64:
                r->AddUInt64(&m, f, static_cast<uint64_t>(Integer(idx, f)));
                break;
            case FieldDescriptor::CPPTYPE_DOUBLE:
                r->AddDouble(&m, f, Number(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_FLOAT:
                r->AddFloat(&m, f, ToFloat(Number(idx, f)));
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                r->AddBool(&m, f, Bool(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_ENUM:
                r->AddEnumValue(&m, f, Enum(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_STRING:
                r->AddString(&m, f, String(idx, f));
                break;
            case FieldDescriptor::CPPTYPE_MESSAGE:
                CheckTable(idx, f);
                // The new element is already part of the parent when Fill runs. A failure inside
                // leaves it half filled, which does not matter because Encode then discards the
                // whole message.
                Fill(*r->AddMessage(&m, f, &m_State.factory), idx, depth + 1);
                break;
        }
    }

    void FillRepeated(Message& m, const FieldDescriptor* f, int table, int depth)
    {
        CheckTable(table, f);
        // The raw length ignores __len and so runs no Lua code. Keys outside 1..n are not visited.
        // With holes the length may reach past one: when {1, nil, 3} reports 3, element 2 stops
        // the encoding instead of letting the third move up.
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(m_L, table));
        for (lua_Integer i = 1; i <= n; ++i)
        {
            if (lua_rawgeti(m_L, table, i) == LUA_TNIL)
            {
                Fail("pb.encode: field '" + f->full_name() + "': element " + std::to_string(i) + " is nil");
            }
            // lua_gettop gives the element's absolute index, which nested Fill calls need. Popping
            // it afterwards keeps stack use constant for any length.
            AddElement(m, f, lua_gettop(m_L), depth);
            lua_pop(m_L, 1);
        }
    }

    // Each pair of the Lua table becomes one entry message appended to the field. SetSingle checks
    // the key like any other value, so a map with int32 keys refuses the string key "1".
    void FillMap(Message& m, const FieldDescriptor* f, int table, int depth)
    {
        CheckTable(table, f);
        if (!lua_checkstack(m_L, 4))
        {
            Fail("pb.encode: stack overflow");
        }
        const Descriptor* entryType = f->message_type();
        lua_pushnil(m_L);
        while (lua_next(m_L, table) != 0)
        {
            int key = lua_gettop(m_L) - 1;
            Message* entry = m.GetReflection()->AddMessage(&m, f, &m_State.factory);
            // The entry message does not count as a nesting level: both calls get the map's own
            // depth, and SetSingle adds one when the value is a message. The key is read without
            // conversion, so lua_next can continue from it.
            SetSingle(*entry, entryType->map_key(), key, depth);
            SetSingle(*entry, entryType->map_value(), key + 1, depth);
            lua_settop(m_L, key);
        }
    }

    lua_State* m_L;
    PbState& m_State;
};

// Message -> Lua table. Runs in a protected step: it may raise (allocation) and so keeps no
// C++ object with a destructor in its frames.
class Decoder
{
public:
    // Leaves exactly one new table on the stack. The recursion is as deep as the message, and
    // Decode passes only parsed messages, whose nesting protobuf's default recursion limit has
    // already bounded.
    static void PushMessage(lua_State* L, PbState& state, const Message& m)
    {
        // Raising is allowed here. Each level uses at most its table, a map or list table, a key
        // and a value; nested messages reserve their own slots.
        luaL_checkstack(L, 6, "decoding a message");
        const Descriptor* d = m.GetDescriptor();
        const Reflection* r = m.GetReflection();
        lua_createtable(L, 0, d->field_count());
        for (int i = 0; i < d->field_count(); ++i)
        {
            const FieldDescriptor* f = d->field(i);
            if (f->is_map())
            {
                const FieldDescriptor* key = f->message_type()->map_key();
                const FieldDescriptor* value = f->message_type()->map_value();
                int n = r->FieldSize(m, f);
                lua_createtable(L, 0, n);
                for (int j = 0; j < n; ++j)
                {
                    const Message& entry = r->GetRepeatedMessage(m, f, j);
                    PushSingle(L, state, entry, key);
                    PushSingle(L, state, entry, value);
                    // Protobuf map keys are integers, booleans or strings, so the key cannot be
                    // nil or NaN, which lua_rawset would reject.
                    lua_rawset(L, -3);
                }
            }
            else if (f->is_repeated())
            {
                int n = r->FieldSize(m, f);
                lua_createtable(L, n, 0);
                for (int j = 0; j < n; ++j)
                {
                    PushElement(L, state, m, f, j);
                    // Protobuf counts elements from 0 and Lua from 1.
                    lua_rawseti(L, -2, j + 1);
                }
            }
            else if (f->has_presence() && !r->HasField(m, f))
            {
                // Nothing was pushed for this field, so the lua_setfield below has to be skipped;
                // it would take the message table itself as the value.
                continue;
            }
            else
            {
                PushSingle(L, state, m, f);
            }
            // Pops the single value that each branch above has left on top. The name belongs to
            // the pool, so no temporary string exists if this raises.
            lua_setfield(L, -2, f->name().c_str());
        }
    }

private:
    // An undeclared number stays a number, which Encoder accepts again for an open enum. When
    // several names share one number, the first declared name is used.
    static void PushEnum(lua_State* L, const FieldDescriptor* f, int number)
    {
        const EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(number);
        if (v != nullptr)
        {
            lua_pushstring(L, v->name().c_str());
        }
        else
        {
            lua_pushinteger(L, number);
        }
    }

    static void PushSingle(lua_State* L, PbState& state, const Message& m, const FieldDescriptor* f)
    {
        const Reflection* r = m.GetReflection();
        switch (f->cpp_type())
        {
            case FieldDescriptor::CPPTYPE_INT32:
                lua_pushinteger(L, r->GetInt32(m, f));
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                lua_pushinteger(L, r->GetInt64(m, f));
                break;
            case FieldDescriptor::CPPTYPE_UINT32:
                lua_pushinteger(L, r->GetUInt32(m, f));
                break;
            case FieldDescriptor::CPPTYPE_UINT64:
                // Values above 2^63-1 wrap to negative: 18446744073709551615 reads as -1.
                lua_pushinteger(L, static_cast<lua_Integer>(r->GetUInt64(m, f)));
                break;
            case FieldDescriptor::CPPTYPE_DOUBLE:
                lua_pushnumber(L, r->GetDouble(m, f));
                break;
            case FieldDescriptor::CPPTYPE_FLOAT:
                // Widening is exact but shows the float's rounding: a field set to 0.1 reads back
                // as about 0.10000000149.
                lua_pushnumber(L, r->GetFloat(m, f));
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                lua_pushboolean(L, r->GetBool(m, f) ? 1 : 0);
                break;
            case FieldDescriptor::CPPTYPE_ENUM:
                PushEnum(L, f, r->GetEnumValue(m, f));
                break;
            case FieldDescriptor::CPPTYPE_STRING:
            {
                // Usually refers to the message's own string, with the scratch string as a
                // fallback. Returning the text by value would put a std::string in this frame, and
                // a raise in the push could skip its destructor.
                const std::string& s = r->GetStringReference(m, f, &Scratch());
                lua_pushlstring(L, s.data(), s.size());
                break;
            }
            case FieldDescriptor::CPPTYPE_MESSAGE:
                // Singular fields get here only when set. A map value missing from its entry reads
                // as the default instance of its type.
                PushMessage(L, state, r->GetMessage(m, f, &state.factory));
                break;
        }
    }

    // Indexed counterpart of PushSingle; j must lie below the field size, which the loop in
    // PushMessage ensures.
    static void PushElement(lua_State* L, PbState& state, const Message& m, const FieldDescriptor* f, int j)
    {
        const Reflection* r = m.GetReflection();
        switch (f->cpp_type())
        {
            case FieldDescriptor::CPPTYPE_INT32:
                lua_pushinteger(L, r->GetRepeatedInt32(m, f, j));
                break;
            case FieldDescriptor::CPPTYPE_INT64:
                lua_pushinteger(L, r->GetRepeatedInt64(m, f, j));
                break;
            case FieldDescriptor::CPPTYPE_UINT32:
                lua_pushinteger(L, r->GetRepeatedUInt32(m, f, j));
                break;
            case FieldDescriptor::CPPTYPE_UINT64:
                lua_pushinteger(L, static_cast<lua_Integer>(r->GetRepeatedUInt64(m, f, j)));
                break;
            case FieldDescriptor::CPPTYPE_DOUBLE:
                lua_pushnumber(L, r->GetRepeatedDouble(m, f, j));
                break;
            case FieldDescriptor::CPPTYPE_FLOAT:
                lua_pushnumber(L, r->GetRepeatedFloat(m, f, j));
                break;
            case FieldDescriptor::CPPTYPE_BOOL:
                lua_pushboolean(L, r->GetRepeatedBool(m, f, j) ? 1 : 0);
                break;
            case FieldDescriptor::CPPTYPE_ENUM:
                PushEnum(L, f, r->GetRepeatedEnumValue(m, f, j));
                break;
            case FieldDescriptor::CPPTYPE_STRING:
            {
                const std::string& s = r->GetRepeatedStringReference(m, f, j, &Scratch());
                lua_pushlstring(L, s.data(), s.size());
                break;
            }
            case FieldDescriptor::CPPTYPE_MESSAGE:
                PushMessage(L, state, r->GetRepeatedMessage(m, f, j));
                break;
        }
    }
};

// Collects the first error of building a schema file.
class BuildErrors : public DescriptorPool::ErrorCollector
{
public:
    void AddError(const std::string& filename, const std::string& element, const Message*, ErrorLocation,
                  const std::string& message) override
    {
        // The fixed prefix makes the stored text non-empty even for an empty message, so this test
        // also serves as the flag that an error was seen.
        if (m_Message.empty())
        {
            m_Message = "pb.load: " + filename + ": " + (element.empty() ? "" : element + ": ") + message;
        }
    }

    const std::string& Message() const { return m_Message; }

private:
    std::string m_Message;
};

// false and the message; 2 results, or kRaiseTop when pushing the message failed.
int PushFailure(lua_State* L, const std::string& message)
{
    // Pushing a boolean does not allocate and can stay outside the protected step. The string can
    // run out of memory, so it goes inside.
    lua_pushboolean(L, 0);
    auto step = [&message](lua_State* L) noexcept -> int
    {
        lua_pushlstring(L, message.data(), message.size());
        return 1;
    };
    return Script::Boundary::Protect(L, 0, 1, step) == LUA_OK ? 2 : Script::Boundary::kRaiseTop;
}

int Load(lua_State* L)
{
    // Arguments are checked before CallCpp, while no C++ object is alive that a raise could skip.
    // The data pointer stays valid because argument 1 keeps the string alive.
    size_t len = 0;
    const char* data = luaL_checklstring(L, 1, &len);
    PbState& state = StateOf(L);
    return Script::Boundary::CallCpp(
        L,
        [&](lua_State* L) -> int
        {
            google::protobuf::FileDescriptorSet set;
            // The length test protects the cast to int. An empty string parses as a set without
            // files, so loading it succeeds and adds nothing.
            if (len > INT_MAX || !set.ParseFromArray(data, static_cast<int>(len)))
            {
                return PushFailure(L, "pb.load: bytes are not a serialized FileDescriptorSet");
            }
            // Files are built in the order of the set, so each needs its imports earlier in the
            // set or in the pool from a previous load.
            for (const google::protobuf::FileDescriptorProto& file : set.file())
            {
                BuildErrors errors;
                // An identical file that is already in the pool is returned as it is; one with the
                // same name but other content is an error.
                if (state.pool.BuildFileCollectingErrors(file, &errors) == nullptr)
                {
                    return PushFailure(L, errors.Message().empty()
                                              ? "pb.load: " + file.name() + " does not build"
                                              : errors.Message());
                }
            }
            lua_pushboolean(L, 1);
            return 1;
        });
}

int Encode(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    PbState& state = StateOf(L);
    return Script::Boundary::CallCpp(
        L,
        [&](lua_State* L) -> int
        {
            const Descriptor* d = FindMessage(state, name, "pb.encode");
            // New hands ownership to the caller, and the unique_ptr frees the message when any
            // later step throws.
            std::unique_ptr<Message> message(state.factory.GetPrototype(d)->New());
            Encoder(L, state).Fill(*message, 2, 1);
            // Checked here so that the missing fields can be named; SerializePartialToString does
            // not look at required fields.
            if (!message->IsInitialized())
            {
                Fail("pb.encode: message '" + d->full_name() +
                     "' lacks required fields: " + message->InitializationErrorString());
            }
            std::string bytes;
            if (!message->SerializePartialToString(&bytes))
            {
                Fail("pb.encode: message '" + d->full_name() + "' is too large to serialize");
            }
            // The bytes live outside the protected step, so a raise in the push ends in Protect
            // and their destructor still runs.
            auto step = [&bytes](lua_State* L) noexcept -> int
            {
                lua_pushlstring(L, bytes.data(), bytes.size());
                return 1;
            };
            return Script::Boundary::Protect(L, 0, 1, step) == LUA_OK ? 1 : Script::Boundary::kRaiseTop;
        });
}

int Decode(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    size_t len = 0;
    const char* data = luaL_checklstring(L, 2, &len);
    PbState& state = StateOf(L);
    return Script::Boundary::CallCpp(
        L,
        [&](lua_State* L) -> int
        {
            const Descriptor* d = FindMessage(state, name, "pb.decode");
            std::unique_ptr<Message> message(state.factory.GetPrototype(d)->New());
            // ParsePartial does not log; required fields are checked below.
            if (len > INT_MAX || !message->ParsePartialFromArray(data, static_cast<int>(len)))
            {
                Fail("pb.decode: bytes are not a valid '" + d->full_name() + "' message");
            }
            if (!message->IsInitialized())
            {
                Fail("pb.decode: message '" + d->full_name() +
                     "' lacks required fields: " + message->InitializationErrorString());
            }
            const Message& parsed = *message;
            auto step = [&state, &parsed](lua_State* L) noexcept -> int
            {
                Decoder::PushMessage(L, state, parsed);
                return 1;
            };
            return Script::Boundary::Protect(L, 0, 1, step) == LUA_OK ? 1 : Script::Boundary::kRaiseTop;
        });
}

const luaL_Reg kFunctions[] = {
    {"load", &Load},
    {"encode", &Encode},
    {"decode", &Decode},
    {nullptr, nullptr},
};

}  // namespace

extern "C" int luaopen_pb(lua_State* L)
{
    // The slot gets its metatable before the state exists. A raise in these allocations therefore
    // leaks nothing, and a state once stored already has its finalizer.
    PbState** slot = static_cast<PbState**>(lua_newuserdatauv(L, sizeof(PbState*), 0));
    *slot = nullptr;
    // The metatable is pushed either way; the result is nonzero only when it was just created and
    // still needs its __gc.
    if (luaL_newmetatable(L, kStateMetatable))
    {
        lua_pushcfunction(L, &GcState);
        lua_setfield(L, -2, "__gc");
    }
    // Lua marks an object for finalization when the metatable is set, so __gc must already be in
    // it.
    lua_setmetatable(L, -2);
    // The constructor may throw, and CallCpp keeps the exception from crossing Lua's own frames.
    Script::Boundary::CallCpp(L,
                              [slot](lua_State*) -> int
                              {
                                  *slot = new PbState();
                                  return 0;
                              });
    luaL_newlibtable(L, kFunctions);
    lua_pushvalue(L, -2);
    // All functions receive the same slot, which is how encode and decode see what load has added.
    // The call pops the copy and leaves the library table on top as the result.
    luaL_setfuncs(L, kFunctions, 1);
    return 1;
}
