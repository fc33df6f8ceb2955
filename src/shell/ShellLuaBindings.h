// ShellLuaBindings: exposes the text service to Lua (CS.TextManager); run from the shell's
// registration entry (ShellTypes.h).
#pragma once

namespace Script
{
class LuaEnv;
}

// A table (TableManager's GetTable; GetTable<T> is C++ only) reaches Lua as its message class
// (RawdataLuaBindings). SetTextById takes either UI text kind, told apart by the class of its
// first argument.
class ShellLuaBindings
{
public:
    ShellLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};
