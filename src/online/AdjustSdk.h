// AdjustSdk: the bridge to the attribution SDK: starts it with the player's two analytics
// identities as session parameters and keeps the advertising id it reports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/ComponentSingleton.h"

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
            .Method("GetGoogleAdid", &AdjustSdk::GetGoogleAdid);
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
    // production environment, logs its ids and asks for the Google advertising id. A Java bridge
    // error on Android reaches the caller before the SDK is touched.
    void InitAdjustSDK();
    // Asks the SDK for the Google advertising id; on arrival it is kept in GoogleAdid and logged
    // as "AdjustSdk GoogleAdid: {0}".
    void CheckGetGoogleAdid();
    // Nothing until the SDK has answered.
    std::optional<std::string> GetGoogleAdid() const { return GoogleAdid; }

    std::optional<std::string> GoogleAdid;
};
