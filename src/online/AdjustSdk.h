// AdjustSdk: the bridge to the attribution SDK: starts it with the player's two analytics
// identities as session parameters, exposes its device identifiers and tracks events for Lua.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrel/shell/ComponentSingleton.h"

// The app token and the social-login app id are deployment settings, given before
// InitAdjustSDK (the composition root reads them from the deployment configuration); they are
// not secrets but are never built in. Main thread only.
class AdjustSdk : public ComponentSingleton<AdjustSdk>
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Static(
             "Instance", +[] { return AdjustSdk::Instance(); })
            .Method("InitAdjustSDK", &AdjustSdk::InitAdjustSDK)
            .Method("CheckGetGoogleAdid", &AdjustSdk::CheckGetGoogleAdid)
            .Method("GetGoogleAdid", &AdjustSdk::GetGoogleAdid)
            .Method("GetAdjustID", &AdjustSdk::GetAdjustID)
            .Method("GetIDFA", &AdjustSdk::GetIDFA)
            .Method("GetIDFV", &AdjustSdk::GetIDFV)
            .Method("GetAmazonId", &AdjustSdk::GetAmazonId)
            .Method(
                "SendEvent", +[](AdjustSdk& a, const std::string& token, const std::optional<LuaDict>& dict)
                             { a.SendEvent(token, Ordered(dict)); })
            .Method(
                "SendRevenueEvent",
                +[](AdjustSdk& a, const std::string& token, double revenue, const std::string& currency,
                    const std::optional<LuaDict>& callbackDict, const std::optional<LuaDict>& partnerDict) {
                    a.SendRevenueEvent(token, revenue, currency, Ordered(callbackDict), Ordered(partnerDict));
                });
    }

    // Event parameters in the order given.
    using EventDict = std::vector<std::pair<std::string, std::string>>;
    // A Lua table of strings arrives unordered; it is taken in key order.
    using LuaDict = std::map<std::string, std::string>;
    static EventDict Ordered(const std::optional<LuaDict>& dict)
    {
        return dict ? EventDict(dict->begin(), dict->end()) : EventDict();
    }

    // 12 lower-case letters and digits; ArgumentException naming "appToken" otherwise. Until it
    // is set the token is empty and the SDK refuses to start (its own failure, not raised).
    static void SetAppToken(std::string_view appToken);
    // Whether a text has the app token's form: 12 lower-case letters and digits.
    static bool IsAppToken(std::string_view token);
    static std::string AppToken();
    // The social-login app id handed to the SDK; empty when none is given.
    static void SetFacebookAppId(std::string_view appId);
    static std::string FacebookAppId();

    // Adds the session parameters "ta_distinct_id" (the analytics SDK's distinct id) and
    // "ta_account_id" (the device account id + ":vb3d": on Android the Java helper's
    // "jniGetUUID", elsewhere the engine's device unique identifier), starts the SDK in its
    // production environment, logs its ids (as their shapes only) and asks for the Google
    // advertising id. A Java bridge error on Android reaches the caller before the SDK is touched.
    void InitAdjustSDK();
    // Asks the SDK for the Google advertising id; on arrival it is kept in GoogleAdid and logged
    // as "AdjustSdk GoogleAdid: {0}" with its shape.
    void CheckGetGoogleAdid();
    // Nothing until the SDK has answered.
    std::optional<std::string> GetGoogleAdid() const { return GoogleAdid; }
    // The SDK's device id, IDFA, IDFV and Amazon advertising id.
    std::string GetAdjustID() const;
    std::string GetIDFA() const;
    std::string GetIDFV() const;
    std::string GetAmazonId() const;

    // Tracks an event of _EventToken (no receipt) with each entry of _EventDict as a callback
    // parameter, logging "AdjustSdk SendEvent Tokent: {0}, Key: {1}, Value: {2}" per entry.
    void SendEvent(const std::string& _EventToken, const EventDict& _EventDict);
    // The same with the revenue in currency, and partner parameters beside the callback ones. A
    // revenue below 0 or not finite, or a currency that is not three capital letters, throws
    // ArgumentException and nothing is tracked.
    void SendRevenueEvent(const std::string& _EventToken, double revenue, const std::string& currency,
                          const EventDict& callbackDict, const EventDict& partnerDict);

    std::optional<std::string> GoogleAdid;
};
