// GameLuaBindingsLang: exposes localisation to Lua (CS.LangManager with its seven constants,
// CS.ResUtils); run from the game's registration entry (GameTypes.h). The resource classes its
// lookups hand out come from the engine's and the platform's entries.
#pragma once

namespace Script
{
class LuaEnv;
}

// Lua functions serve as the lookups' callbacks; an error raised in one comes back to the Lua
// caller. The language lists reach Lua as sequences (copies; a missing display name is "").
// ResUtils.GetResource takes the type as a bound class (CS.Engine.Sprite) or
// its name ("Engine.Sprite"); ResUtils.GetResource<T> is C++ only.
class GameLuaBindingsLang
{
public:
    GameLuaBindingsLang() = delete;

    static void Register(Script::LuaEnv& env);
};
