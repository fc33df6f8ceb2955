// MessageLuaBindings: the fields found by property name through the message's reflection, read
// into Lua values and written from them.
#include "kestrel/script/MessageLuaBindings.h"

#include <google/protobuf/descriptor.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "kestrel/script/LuaConvert.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaValue.h"

namespace Script
{

namespace pb = google::protobuf;

namespace
{

// The key of an indexer call: a property name, or a key of another type (no property).
struct FieldKey
{
    // Views the Lua string's own bytes without copying, so a key may be used only while that
    // string stays reachable in the VM, as it does on the stack during the indexer call.
    std::string_view name;
    bool isName = false;
};

// A field's value as Lua gets it: nothing (nil), a number, a bool, a string, a message or a
// sequence of elements.
struct FieldRead
{
    using Sequence = std::vector<FieldRead>;
    // monostate comes first, so an empty FieldRead reads as nil. The message pointer owns nothing:
    // it aims into the message it was read from. The sequence sits behind a shared_ptr because
    // FieldRead is still incomplete here, and copies of a read then share one sequence.
    std::variant<std::monostate, int64_t, double, bool, std::string, pb::Message*, std::shared_ptr<Sequence>>
        value;
};

}  // namespace

// The unnamed namespace is closed for these specializations, since a template can only be
// specialized in a scope that encloses its own declaration. They also have to come before the
// first use that would instantiate the primary template, which is why they precede Read, Write and
// Register.
template <>
struct IsSpecialClass<FieldKey> : std::true_type
{
};
template <>
struct IsSpecialClass<FieldRead> : std::true_type
{
};

template <>
struct LuaConvert<FieldKey>
{
    static constexpr bool kRaises = false;
    static FieldKey Get(lua_State* L, int idx)
    {
        // Tests the exact type because lua_tolstring also accepts numbers and would turn the stack
        // slot into a string. msg[1] therefore yields a key with isName false, which Read answers
        // with nil and Write refuses.
        if (lua_type(L, idx) != LUA_TSTRING)
        {
            return {};
        }
        size_t length = 0;
        const char* text = lua_tolstring(L, idx, &length);
        return {std::string_view(text, length), true};
    }
};

template <>
struct LuaConvert<FieldRead>
{
    static constexpr bool kRaises = true;
    // Leaves one value on the stack. A sequence recurses one level only, since ReadRepeated never
    // returns another sequence.
    static void Push(lua_State* L, const FieldRead& read)
    {
        std::visit(
            [L](const auto& v)
            {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                {
                    lua_pushnil(L);
                }
                else if constexpr (std::is_same_v<V, std::shared_ptr<FieldRead::Sequence>>)
                {
                    lua_createtable(L, static_cast<int>(v->size()), 0);
                    lua_Integer i = 0;
                    for (const FieldRead& element : *v)
                    {
                        Push(L, element);
                        // Pops the element into the table beneath it. The index is raised first,
                        // so elements 0, 1, 2 land at 1, 2, 3 as Lua sequences expect.
                        lua_rawseti(L, -2, ++i);
                    }
                }
                else
                {
                    LuaConvert<V>::Push(L, v);
                }
            },
            read.value);
    }
};

namespace
{

using VEX::Kestrel::Core::ArgumentNullException;
using VEX::Kestrel::Core::InvalidCastException;
using VEX::Kestrel::Core::InvalidOperationException;

// Property name -> field, per message type; made on first use of a type.
const pb::FieldDescriptor* FindProperty(const pb::Descriptor* type, std::string_view name)
{
    // The table is shared by every caller in the process, so both filling and lookup happen under
    // this lock.
    static std::mutex s_Mutex;
    // std::less<> lets find take the string_view directly, with no temporary string per access.
    // Entries are never removed, so the descriptors used as keys must stay alive as long as the
    // table is used.
    static std::map<const pb::Descriptor*, std::map<std::string, const pb::FieldDescriptor*, std::less<>>>
        s_Types;
    std::lock_guard<std::mutex> lock(s_Mutex);
    // Inserts an empty table for a type not met before; made is true only then, so the fields are
    // walked once per type.
    auto [it, made] = s_Types.try_emplace(type);
    if (made)
    {
        for (int i = 0; i < type->field_count(); ++i)
        {
            // emplace keeps the first entry when two fields give the same property name: of
            // "foo_bar" and "fooBar", both "FooBar", the one declared first is reachable.
            it->second.emplace(MessageLuaBindings::PropertyName(type->field(i)->name()), type->field(i));
        }
    }
    auto field = it->second.find(name);
    return field == it->second.end() ? nullptr : field->second;
}

// Quotes the member for error texts under the name Lua used, not the proto field name, as in
// 'demo.Card.CoverAssetid'.
std::string MemberOf(const pb::Message& message, std::string_view name)
{
    return "'" + message.GetDescriptor()->full_name() + "." + std::string(name) + "'";
}

// Reads element i, which must lie between 0 and FieldSize - 1; the loop in Read keeps to that.
// Integers of each width widen to int64_t and floats to double, so Push needs few cases.
FieldRead ReadRepeated(const pb::Message& message, const pb::Reflection& r, const pb::FieldDescriptor* f,
                       int i)
{
    using F = pb::FieldDescriptor;
    switch (f->cpp_type())
    {
        case F::CPPTYPE_INT32:
            return {static_cast<int64_t>(r.GetRepeatedInt32(message, f, i))};
        case F::CPPTYPE_INT64:
            return {r.GetRepeatedInt64(message, f, i)};
        case F::CPPTYPE_UINT32:
            return {static_cast<int64_t>(r.GetRepeatedUInt32(message, f, i))};
        case F::CPPTYPE_UINT64:
            // Lua integers are signed, so values from 2^63 up come out negative: 2^64 - 1 reads as
            // -1. The uint32 case above has no such wrap, as 4294967295 fits.
            return {static_cast<int64_t>(r.GetRepeatedUInt64(message, f, i))};
        case F::CPPTYPE_DOUBLE:
            return {r.GetRepeatedDouble(message, f, i)};
        case F::CPPTYPE_FLOAT:
            return {static_cast<double>(r.GetRepeatedFloat(message, f, i))};
        case F::CPPTYPE_BOOL:
            return {r.GetRepeatedBool(message, f, i)};
        case F::CPPTYPE_ENUM:
            return {static_cast<int64_t>(r.GetRepeatedEnumValue(message, f, i))};
        case F::CPPTYPE_STRING:
            return {r.GetRepeatedString(message, f, i)};
        case F::CPPTYPE_MESSAGE:
            // Points at the element inside the message rather than at a copy. The const_cast is
            // needed because reflection hands out repeated elements as const here.
            return {const_cast<pb::Message*>(&r.GetRepeatedMessage(message, f, i))};
    }
    return {};
}

// Singular counterpart of ReadRepeated, with the same widening. Fields other than messages get no
// presence check: an unset one reads as its default value, not nil.
FieldRead ReadSingular(const pb::Message& message, const pb::Reflection& r, const pb::FieldDescriptor* f)
{
    using F = pb::FieldDescriptor;
    switch (f->cpp_type())
    {
        case F::CPPTYPE_INT32:
            return {static_cast<int64_t>(r.GetInt32(message, f))};
        case F::CPPTYPE_INT64:
            return {r.GetInt64(message, f)};
        case F::CPPTYPE_UINT32:
            return {static_cast<int64_t>(r.GetUInt32(message, f))};
        case F::CPPTYPE_UINT64:
            return {static_cast<int64_t>(r.GetUInt64(message, f))};
        case F::CPPTYPE_DOUBLE:
            return {r.GetDouble(message, f)};
        case F::CPPTYPE_FLOAT:
            return {static_cast<double>(r.GetFloat(message, f))};
        case F::CPPTYPE_BOOL:
            return {r.GetBool(message, f)};
        case F::CPPTYPE_ENUM:
            return {static_cast<int64_t>(r.GetEnumValue(message, f))};
        case F::CPPTYPE_STRING:
            return {r.GetString(message, f)};
        case F::CPPTYPE_MESSAGE:
            // An unset message field reads as nil, never as the shared default instance.
            if (!r.HasField(message, f))
            {
                return {};
            }
            return {const_cast<pb::Message*>(&r.GetMessage(message, f))};
    }
    return {};
}

// An unknown name or a key that is no string reads as nil, while Write throws for both, so scripts
// can probe for a member but can't assign to a misspelled one.
FieldRead Read(pb::Message& message, FieldKey key)
{
    if (!key.isName)
    {
        return {};
    }
    const pb::FieldDescriptor* field = FindProperty(message.GetDescriptor(), key.name);
    if (field == nullptr)
    {
        return {};
    }
    const pb::Reflection& r = *message.GetReflection();
    // Has to precede the is_repeated test: reflection counts a map field as repeated too, and it
    // would otherwise come out as a sequence of key/value entry messages.
    if (field->is_map())
    {
        throw InvalidOperationException("The map field " + MemberOf(message, key.name) +
                                        " is read through a property bound with its class.");
    }
    if (!field->is_repeated())
    {
        return ReadSingular(message, r, field);
    }
    // Built anew on each read, so adding to or removing from the Lua table leaves the message as
    // it was; message elements in it still point into the message.
    auto elements = std::make_shared<FieldRead::Sequence>();
    const int count = r.FieldSize(message, field);
    elements->reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        elements->push_back(ReadRepeated(message, r, field, i));
    }
    return {std::move(elements)};
}

void Write(pb::Message& message, FieldKey key, const LuaValue& value)
{
    // A key that is no string takes the same path as an unknown name, and the error then shows "?"
    // for it.
    const pb::FieldDescriptor* field = key.isName ? FindProperty(message.GetDescriptor(), key.name) : nullptr;
    if (field == nullptr)
    {
        throw InvalidOperationException("'" + message.GetDescriptor()->full_name() + "' has no member '" +
                                        (key.isName ? std::string(key.name) : std::string("?")) + "'");
    }
    // Catches map fields as well, since they count as repeated.
    if (field->is_repeated())
    {
        throw InvalidOperationException("The repeated field " + MemberOf(message, key.name) +
                                        " is read-only.");
    }
    // Setting a field that belongs to a oneof clears whichever other member was set.
    const pb::Reflection& r = *message.GetReflection();
    using F = pb::FieldDescriptor;
    switch (field->cpp_type())
    {
        case F::CPPTYPE_INT32:
            r.SetInt32(&message, field, value.As<int32_t>());
            return;
        case F::CPPTYPE_INT64:
            r.SetInt64(&message, field, value.As<int64_t>());
            return;
        case F::CPPTYPE_UINT32:
            r.SetUInt32(&message, field, value.As<uint32_t>());
            return;
        case F::CPPTYPE_UINT64:
            r.SetUInt64(&message, field, value.As<uint64_t>());
            return;
        case F::CPPTYPE_DOUBLE:
            r.SetDouble(&message, field, value.As<double>());
            return;
        case F::CPPTYPE_FLOAT:
            r.SetFloat(&message, field, value.As<float>());
            return;
        case F::CPPTYPE_BOOL:
            r.SetBool(&message, field, value.As<bool>());
            return;
        case F::CPPTYPE_ENUM:
            // Open enums keep any number, as decoding does.
            r.SetEnumValue(&message, field, value.As<int32_t>());
            return;
        case F::CPPTYPE_STRING:
            // Covers bytes fields too, which share this C++ type. Nil is refused before the
            // conversion, so the old value stays.
            if (value.IsNil())
            {
                throw ArgumentNullException("value");
            }
            r.SetString(&message, field, value.As<std::string>());
            return;
        case F::CPPTYPE_MESSAGE:
        {
            if (value.IsNil())
            {
                // Clearing rather than setting an empty message makes HasField false, so the next
                // read gives nil.
                r.ClearField(&message, field);
                return;
            }
            const pb::Message* other = value.As<pb::Message*>();
            // Types match by descriptor identity, which CopyFrom below requires of its two sides.
            if (other == nullptr || other->GetDescriptor() != field->message_type())
            {
                throw InvalidCastException("The field " + MemberOf(message, key.name) + " takes a " +
                                           field->message_type()->full_name() + ".");
            }
            // With a recursive type a message can be assigned to its own field; that assignment
            // changes nothing.
            if (other != &message)
            {
                // Copies the contents, creating the field's message if it was unset. Later changes
                // to the source don't reach the field.
                r.MutableMessage(&message, field)->CopyFrom(*other);
            }
            return;
        }
    }
}

std::vector<uint8_t> ToByteArray(const pb::Message& message)
{
    std::string bytes = message.SerializeAsString();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

// The flag upper says whether the next kept character is raised. In "item_2d_icon" it is set at
// the start, after each "_" and after the 2, which gives "Item2DIcon". Other characters keep their
// case, so "userID" becomes "UserID".
std::string MessageLuaBindings::PropertyName(std::string_view fieldName)
{
    std::string name;
    name.reserve(fieldName.size());
    bool upper = true;
    for (char c : fieldName)
    {
        if (c == '_')
        {
            upper = true;
            continue;
        }
        // toupper and isdigit are undefined for negative values, which a plain char can hold.
        const auto u = static_cast<unsigned char>(c);
        name += upper ? static_cast<char>(std::toupper(u)) : c;
        upper = std::isdigit(u) != 0;
    }
    return name;
}

void MessageLuaBindings::Register(LuaEnv& env)
{
    // ObjectBox::Index tries methods and getters along the whole base chain before an indexer. A
    // map property bound on a message class is thus found before Read can throw for that field,
    // and ToByteArray hides a field of the same property name.
    ClassBinder<pb::Message>(env, "Google.Protobuf.IMessage")
        .Method("ToByteArray", &ToByteArray)
        .Indexer(&Read, &Write);
}

}  // namespace Script
