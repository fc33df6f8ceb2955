// RawdataLuaBindings: the config-table message classes as Lua sees them.
#pragma once

namespace Script
{
class LuaEnv;
}

// The twelve classes of package rawdata (CS.rawdata.asset_conf() makes an empty table), each field
// under its generated property name: T.Assets[3].Path, row.Id, T:ToByteArray() for "pb". A table's
// map reads its rows by key (KeyNotFoundException for a missing one), Count, ContainsKey(key).
class RawdataLuaBindings
{
public:
    RawdataLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};
