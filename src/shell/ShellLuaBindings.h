// ShellLuaBindings: exposes the table messages and the text service to Lua (CS.TextManager,
// CS.Google.Protobuf.IMessage); run from the shell's registration entry (ShellTypes.h).
#pragma once

namespace Script
{
class LuaEnv;
}

// A table (TableManager's GetTable; GetTable<T> is C++ only) reaches Lua as an opaque message
// whose ToByteArray gives its serialised bytes, for the "pb" module to decode by message name.
// SetTextById takes either UI text kind, told apart by the class of its first argument.
class ShellLuaBindings
{
public:
    ShellLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};
