// OnlineLuaBindings: exposes the online services' plain classes to Lua (CS.<namespace>.<class>):
// the stream buffers and pools, the little-endian writer, the TCP game channel, the HTTP request,
// the conversions of DataUtils, NativeAppMarket and NativeDialog; run from the online library's registration
// entry (OnlineTypes.h). NetworkManager and the SDK bridges declare themselves.
#pragma once

#include <vector>

#include "kestrel/platform/JavaBridge.h"

namespace Script
{
class LuaEnv;
class LuaTable;
}  // namespace Script

namespace Networks
{

// Byte arrays are Lua strings, which do not change: DataUtils.CopyBytes returns the filled copy of
// its target, and StreamBuffer.CopyTo is not exposed. DataUtils.GetBundleEncryptData gives the
// script key as a new string each call; the other deployment settings are not exposed.
class OnlineLuaBindings
{
public:
    OnlineLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);

    // A Lua array of Java arguments: an integer in the 32-bit range passes as int, a larger one as
    // long, a string as String, a boolean as boolean; nil (no table) is no arguments.
    static std::vector<Platform::JavaValue> JavaArgs(const Script::LuaTable& args);
};

}  // namespace Networks
