// MessageLuaBindings: protobuf messages as Lua reaches them through reflection: every field under
// the property name the protobuf code generator gives it, the message's bytes, and map fields.
#pragma once

#include <google/protobuf/map.h>
#include <google/protobuf/message.h>

#include <string>
#include <string_view>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/ClassBinder.h"

namespace Script
{

class LuaEnv;

class MessageLuaBindings
{
public:
    MessageLuaBindings() = delete;

    // Binds google::protobuf::Message as "Google.Protobuf.IMessage": ToByteArray(), and each field
    // of a message under its property name (field "cover_assetid" reads as msg.CoverAssetid):
    // numbers, bools, enums (as numbers), strings and bytes read and write (a string or bytes
    // field refuses nil with ArgumentNullException for "value"); a message field reads as that
    // message (nil while unset) and takes a message of its type or nil; a repeated field reads as
    // a new Lua sequence of its elements. A map field is reached through a property of its class
    // (BindMap). Message classes bind with this one as their base; objects of classes left
    // unbound come to Lua as this class, with the same fields.
    static void Register(LuaEnv& env);

    // The generator's property name: "_" dropped and the next letter upper case, as the first
    // letter and a letter after a digit ("text_basics" -> "TextBasics").
    static std::string PropertyName(std::string_view fieldName);

    // Binds the map type M (a google::protobuf::Map of message values) under name: map[key] is
    // the row (KeyNotFoundException for a key it lacks), map.Count, map:ContainsKey(key). Rows are
    // the map's own objects, held while the map holds them.
    template <class M>
    static void BindMap(LuaEnv& env, const std::string& name)
    {
        using Key = typename M::key_type;
        using Value = typename M::mapped_type;
        ClassBinder<M>(env, name)
            .Property(
                "Count", +[](const M& map) { return static_cast<int64_t>(map.size()); })
            .Method(
                "ContainsKey", +[](const M& map, Key key) { return map.count(key) != 0; })
            .Indexer(+[](M& map, Key key) -> Value*
                     {
                         auto it = map.find(key);
                         if (it == map.end())
                         {
                             throw VEX::Kestrel::Core::KeyNotFoundException(
                                 "The given key '" + std::to_string(key) +
                                 "' was not present in the dictionary.");
                         }
                         return &it->second;
                     });
    }

    // A property getter for a map field of class C: the map object the message holds.
    template <class C, class M, const M& (C::*Get)() const>
    static M* MapOf(C& message)
    {
        return const_cast<M*>(&(message.*Get)());
    }
};

}  // namespace Script
