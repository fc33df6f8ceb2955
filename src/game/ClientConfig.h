// ClientConfig: the client settings of the first scene, and the app package's deployment
// configuration that the host reads before the first scene loads.
#pragma once

#include "kestrel/online/DataUtils.h"

#include <optional>
#include <string>
#include <string_view>

#include "kestrel/framework/core/engine/ComponentEx.h"

namespace KTOV_Lumen::Slot
{

// The two settings objects are filled from the scene: their members are the component's scene
// fields "m_Lua.forceEditorMode" and "m_Debugger.LogNodePoolCapacity".
//
// Deployment configuration: "deployment.json" in the app package folder, a JSON object read by
// LoadDeploymentConfiguration. Every member is optional; a present member is checked, and nothing
// is applied when any check fails.
//   "ScriptKey"        Base64 of the 31-byte Lua script key                    (secret)
//   "AccessKey"        game channel cipher key, 10 ASCII characters            (secret)
//   "PublicKey"        HTTP body scrambling key, 16 printable ASCII characters (secret)
//   "SignPrefix"       4 lower-case letters of the log nonce                   (secret)
//   "DataSignAddend"   positive integer of the Data signature                  (secret)
//   "LogSignText"      4 characters (12 bytes of UTF-8) of the Log signature   (secret)
//   "ServerUrls"       array of http/https URLs of the game server's HTTP endpoints
//   "AppVersion"       the app's own version (dotted digits, 2 to 4 parts), as the engine
//                      reports it; compared with the version file's forced-upgrade version
//   "AppIdentifier"    the app's bundle identifier (its store page is named after it)
//   "AppVersionCode"   the installed package's Android version code (non-negative integer)
//   "SelfServerUrl"    default custom game-server address of the launch's debug menu
//   "AdjustAppToken"   the attribution SDK's app token, 12 lower-case letters and digits
//   "FacebookAppId"    the social-login app id handed to the attribution SDK
//   "SupportChatAppKey", "SupportChatDomain", "SupportChatAppId"
//                      the support-chat SDK's key, service host and app id, all three or none
//   "StoreWebPage"     https address of the store's details page, the rating fallback
//   "EnableDebugger"   true lets the debugger overlay's Lua console run code (default false; the
//                      scene's debug-server button does not enable it)
// The secrets go to DataUtils (online services); no value of this file is ever logged. Server
// addresses the first scene holds (GameEntry m_FirstServerUrl, m_GameServerUrl, m_GameServerPort,
// the asset manager's m_UpdateServerRootUrls) stay scene fields.
class ClientConfig final : public VEX::Kestrel::Engine::ComponentEx
{
public:
    // Lua-host settings; no part of the system acts on them.
    struct LuaConfig
    {
        bool forceEditorMode = false;

        bool ForceEditorMode() const { return forceEditorMode; }
    };

    // Debugger-overlay settings.
    struct DebuggerConfig
    {
        // Capacity of the reference pool of the overlay's console entries.
        int LogNodePoolCapacity = 512;
    };

    LuaConfig m_Lua;
    DebuggerConfig m_Debugger;

    static constexpr const char* DeploymentFileName = "deployment.json";
    static constexpr size_t kMaxDeploymentFileBytes = DataUtils::kMaxDeploymentConfigurationBytes;

    const LuaConfig& Lua() const { return m_Lua; }
    const DebuggerConfig& Debugger() const { return m_Debugger; }

    // Applies a deployment configuration (schema above): the secrets and server URLs through
    // DataUtils::LoadDeploymentSettings, the app's version and identifier to the engine's
    // Application, the attribution settings to AdjustSdk, the support-chat settings to
    // AIHelpManager, the store page to NativeAppMarket, the debug menu's default address here. Throws
    // FormatException or ArgumentException naming the member at fault (never its value); nothing is applied
    // then.
    static void LoadDeploymentConfiguration(std::string_view json);
    // The deployment's "AppVersionCode"; nothing when none was given.
    static std::optional<int> AppVersionCode();
    // The deployment's "SelfServerUrl"; empty when none was given.
    static const std::string& DefaultSelfServerUrl();
    // The deployment's "EnableDebugger"; false unless it says true.
    static bool DebuggerEnabled();

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h);
    // defined with the class for the registry's and the script layer's describers.
    template <class D>
    static void Describe(D& d);
};

}  // namespace KTOV_Lumen::Slot
