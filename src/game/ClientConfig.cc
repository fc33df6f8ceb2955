// ClientConfig: its scene fields and the deployment configuration's boot members.
#include "kestrel/game/ClientConfig.h"

#include <optional>

#include <rapidjson/document.h>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/game/DottedVersion.h"
#include "kestrel/online/AIHelpManager.h"
#include "kestrel/online/AdjustSdk.h"
#include "kestrel/online/DataUtils.h"
#include "kestrel/online/NativeAppMarket.h"
#include "kestrel/script/LuaTypeRegistrar.h"

namespace KTOV_Lumen::Slot
{

namespace
{

using VEX::Kestrel::Core::FormatException;

// Reads the deployment JSON in two phases: LoadDeploymentConfiguration first takes the members
// into local optionals and throws on a bad one, then hands the present values to the engine, the
// SDK wrappers and the process-wide slots below. The slots are function-local statics behind the
// static getters, so their values belong to no single component, and a getter called before
// loading sees the default. Describe is separate: it maps the two nested settings structs to flat
// scene fields and script properties.
std::string& SelfServerUrlSlot()
{
    static std::string s_Url;
    return s_Url;
}

// An empty optional means no code was given, which keeps that case apart from a given code of 0.
std::optional<int>& VersionCodeSlot()
{
    static std::optional<int> s_Code;
    return s_Code;
}

bool& DebuggerEnabledSlot()
{
    static bool s_Enabled = false;
    return s_Enabled;
}

// Off again with the rest of the engine's process-wide state, so no run inherits it.
[[maybe_unused]] const bool s_DebuggerReset =
    ::Engine::GlobalState::Join([] { DebuggerEnabledSlot() = false; });

// A member that must be a string when present. Messages name the member, never its value.
std::optional<std::string> OptionalString(const rapidjson::Document& document, const char* name)
{
    const auto found = document.FindMember(name);
    if (found == document.MemberEnd())
    {
        // Absent is not the same as empty: a present "" comes back as an engaged optional and is
        // applied like other text.
        return std::nullopt;
    }
    // A JSON null counts as present and is not a string, so it throws rather than passing for an
    // absent member.
    if (!found->value.IsString())
    {
        throw FormatException(std::string("The deployment configuration's \"") + name +
                              "\" must be a string.");
    }
    // The explicit length keeps text after an embedded NUL, which JSON can carry as an escape.
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

}  // namespace

// The body lives in this source file, so only the describers instantiated below can link against
// it; a new describer type needs its own instantiation line.
template <class D>
void ClientConfig::Describe(D& d)
{
    d.template Base<VEX::Kestrel::Engine::ComponentEx>();
    using ::Engine::FieldKind;
    using ::Engine::FieldValue;
    // The dotted name is one flat scene field; the two lambdas reach into the nested struct to
    // write and read it.
    d.SceneProperty(
        "m_Lua.forceEditorMode", FieldKind::Bool,
        [](ClientConfig& c, const FieldValue& v)
        { c.m_Lua.forceEditorMode = ::Engine::FieldValueAs<bool>(v, "m_Lua.forceEditorMode"); },
        [](const ClientConfig& c) -> FieldValue { return c.m_Lua.forceEditorMode; });
    d.SceneProperty(
        "m_Debugger.LogNodePoolCapacity", FieldKind::Int,
        [](ClientConfig& c, const FieldValue& v) {
            c.m_Debugger.LogNodePoolCapacity =
                ::Engine::FieldValueAs<int>(v, "m_Debugger.LogNodePoolCapacity");
        },
        [](const ClientConfig& c) -> FieldValue { return c.m_Debugger.LogNodePoolCapacity; });
    // The unary plus turns each lambda into a plain function pointer. The returned address points
    // inside the component, so it is good only while the component lives.
    d.Property(
         "Lua", +[](ClientConfig& c) { return &c.m_Lua; })
        .Property(
            "Debugger", +[](ClientConfig& c) { return &c.m_Debugger; });
}

template void ClientConfig::Describe(::Engine::ComponentTypeBuilder<ClientConfig>&);
template void ClientConfig::Describe(Script::LuaDescriber<ClientConfig>&);

void ClientConfig::LoadDeploymentConfiguration(std::string_view json)
{
    rapidjson::Document document;
    // The FindMember calls that follow need the document's root to be a JSON object.
    DataUtils::ParseDeploymentConfiguration(json, document);
    // Every member is checked before anything is applied.
    const std::optional<std::string> appVersion = OptionalString(document, "AppVersion");
    // The parse result serves only as a test; the text itself is what gets applied later.
    if (appVersion && !DottedVersion::Parse(*appVersion))
    {
        throw FormatException("The deployment configuration's \"AppVersion\" must be a dotted version.");
    }
    const std::optional<std::string> identifier = OptionalString(document, "AppIdentifier");
    std::optional<int> versionCode;
    if (const auto found = document.FindMember("AppVersionCode"); found != document.MemberEnd())
    {
        // IsInt comes first because GetInt needs an int. It also turns down 2147483648, 1.5 and
        // "12", while 0 passes.
        if (!found->value.IsInt() || found->value.GetInt() < 0)
        {
            throw FormatException(
                "The deployment configuration's \"AppVersionCode\" must be a non-negative integer.");
        }
        versionCode = found->value.GetInt();
    }
    const std::optional<std::string> selfServerUrl = OptionalString(document, "SelfServerUrl");
    const std::optional<std::string> adjustToken = OptionalString(document, "AdjustAppToken");
    const std::optional<std::string> facebookAppId = OptionalString(document, "FacebookAppId");
    if (adjustToken && !AdjustSdk::IsAppToken(*adjustToken))
    {
        throw FormatException(
            "The deployment configuration's \"AdjustAppToken\" must be 12 lower-case letters and digits.");
    }
    const std::optional<std::string> chatKey = OptionalString(document, "SupportChatAppKey");
    const std::optional<std::string> chatDomain = OptionalString(document, "SupportChatDomain");
    const std::optional<std::string> chatId = OptionalString(document, "SupportChatAppId");
    // Comparing the key with each of the other two is enough to prove all three agree. With key
    // and domain but no id, the second comparison is true against false and throws.
    if (chatKey.has_value() != chatDomain.has_value() || chatKey.has_value() != chatId.has_value())
    {
        throw FormatException(
            "The deployment configuration's \"SupportChatAppKey\", \"SupportChatDomain\" and "
            "\"SupportChatAppId\" go together.");
    }
    if (chatKey && !AIHelpManager::IsAppKey(*chatKey))
    {
        throw FormatException(
            "The deployment configuration's \"SupportChatAppKey\" does not have the key's form.");
    }
    if (chatDomain && !AIHelpManager::IsDomain(*chatDomain))
    {
        throw FormatException("The deployment configuration's \"SupportChatDomain\" must be a host name.");
    }
    if (chatId && !AIHelpManager::IsAppId(*chatId))
    {
        throw FormatException(
            "The deployment configuration's \"SupportChatAppId\" does not have the id's form.");
    }
    const std::optional<std::string> storeWebPage = OptionalString(document, "StoreWebPage");
    if (storeWebPage && storeWebPage->rfind("https://", 0) != 0)
    {
        throw FormatException("The deployment configuration's \"StoreWebPage\" must be an https address.");
    }
    std::optional<bool> enableDebugger;
    if (const auto found = document.FindMember("EnableDebugger"); found != document.MemberEnd())
    {
        if (!found->value.IsBool())
        {
            throw FormatException("The deployment configuration's \"EnableDebugger\" must be true or false.");
        }
        enableDebugger = found->value.GetBool();
    }
    // Placed after the checks above and before the setters below, so if this call throws, none of
    // those setters has run.
    DataUtils::LoadDeploymentSettings(document);

    if (appVersion)
    {
        ::Engine::Application::SetVersion(*appVersion);
    }
    if (identifier)
    {
        ::Engine::Application::SetIdentifier(*identifier);
    }
    // As with the other members, an absent one leaves the value of an earlier load in place
    // instead of resetting it.
    if (versionCode)
    {
        VersionCodeSlot() = versionCode;
    }
    if (adjustToken)
    {
        AdjustSdk::SetAppToken(*adjustToken);
    }
    if (facebookAppId)
    {
        AdjustSdk::SetFacebookAppId(*facebookAppId);
    }
    if (selfServerUrl)
    {
        SelfServerUrlSlot() = *selfServerUrl;
    }
    if (chatKey)
    {
        // Testing the key alone is enough to dereference all three, since the check above let them
        // through only together.
        AIHelpManager::SetDeploymentSettings(*chatKey, *chatDomain, *chatId);
    }
    if (storeWebPage)
    {
        NativeAppMarket::SetStoreWebPage(*storeWebPage);
    }
    // Tests presence, not the value, so an explicit false is written too and switches off what an
    // earlier load switched on.
    if (enableDebugger)
    {
        DebuggerEnabledSlot() = *enableDebugger;
    }
}

std::optional<int> ClientConfig::AppVersionCode()
{
    return VersionCodeSlot();
}

const std::string& ClientConfig::DefaultSelfServerUrl()
{
    // Hands out the static itself, so a held reference shows the new text after a later load.
    return SelfServerUrlSlot();
}

bool ClientConfig::DebuggerEnabled()
{
    return DebuggerEnabledSlot();
}

}  // namespace KTOV_Lumen::Slot
