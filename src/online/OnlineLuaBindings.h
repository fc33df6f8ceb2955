// OnlineLuaBindings: exposes the online services to Lua (CS.<namespace>.<class>): the stream
// buffers and pools, the little-endian writer, the TCP game channel, NetworkManager (its HTTP
// requests and its launch funnel), the conversions of DataUtils, and the platform bridges
// (SdkManager, NativeCallbackManager, NativeAppMarket, AdjustSdk).
#pragma once

namespace Script
{
class LuaEnv;
}

namespace Networks
{

// Byte arrays are Lua strings, so operations that fill a caller's array (StreamBuffer.CopyTo,
// DataUtils.CopyBytes) are not exposed; neither are the deployment settings nor the script key.
class OnlineLuaBindings
{
public:
    OnlineLuaBindings() = delete;

    static void Register(Script::LuaEnv& env);
};

}  // namespace Networks
