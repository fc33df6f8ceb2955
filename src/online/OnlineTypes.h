// OnlineTypes: the online library's registration entry: NetworkManager, the SDK bridges and the
// Lua-bound helpers of the game channel and the HTTP requests.
#pragma once

#include "kestrel/online/AIHelpManager.h"
#include "kestrel/online/AdjustSdk.h"
#include "kestrel/online/AndroidGameNotification.h"
#include "kestrel/online/AppleManager.h"
#include "kestrel/online/CustomDataStructHelper.h"
#include "kestrel/online/FacebookManager.h"
#include "kestrel/online/FireBaseSdk.h"
#include "kestrel/online/FirebaseAnalyticsSDK.h"
#include "kestrel/online/GameNotificationsManager.h"
#include "kestrel/online/IronSourceManager.h"
#include "kestrel/online/MaxSdkManager.h"
#include "kestrel/online/NativeCallbackManager.h"
#include "kestrel/online/NetworkManager.h"
#include "kestrel/online/OnlineLuaBindings.h"
#include "kestrel/online/SdkManager.h"

namespace Networks
{

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterOnlineTypes(R& r)
{
    // Declares the online types to a registrar R, which is a template parameter, so the same list
    // can serve any registrar offering Component, Class, Enum and Lua. Components are given with
    // an explicit name, plain classes by type alone, and enums as pairs of a name and a value. The
    // last step hands over the function that binds the remaining classes to Lua. The keyword
    // template is needed in the calls because the type of r is not known until instantiation.
    r.template Component<KTOV_Lumen::Slot::NetworkManager>("NetworkManager");
    r.template Component<SdkManager>("SdkManager");
    r.template Component<AdjustSdk>("AdjustSdk");
    r.template Component<FireBaseSdk>("FireBaseSdk");
    r.template Component<FirebaseAnalyticsSDK>("FirebaseAnalyticsSDK");
    r.template Component<AIHelpManager>("AIHelpManager");
    r.template Component<NativeCallbackManager>("NativeCallbackManager");
    r.template Component<IronSourceManager>("IronSourceManager");
    // Registered as a class without a name argument, unlike the components around it. Members are
    // not listed here; PendingNotification, for one, declares its own in Describe.
    r.template Class<MaxSdkManager>();
    r.template Component<FacebookManager>("FacebookManager");
    r.template Class<Platform::SocialLoginSdk::Profile>();
    r.template Component<AppleManager>("AppleManager");
    r.template Component<SlotNotification::GameNotificationsManager>("GameNotificationsManager");
    r.template Class<SlotNotification::IGameNotification>();
    r.template Class<SlotNotification::Android::AndroidGameNotification>();
    r.template Class<SlotNotification::PendingNotification>();
    r.template Class<SlotNotification::GameNotificationChannel>();
    // Enumerators are paired with their names by hand, so one added to the C++ enum stays unknown
    // to the registrar until it gets a pair here.
    r.template Enum<SlotNotification::OperatingMode>(
        {{"NoQueue", SlotNotification::OperatingMode::NoQueue},
         {"Queue", SlotNotification::OperatingMode::Queue},
         {"ClearOnForegrounding", SlotNotification::OperatingMode::ClearOnForegrounding},
         {"RescheduleAfterClearing", SlotNotification::OperatingMode::RescheduleAfterClearing},
         {"QueueAndClear", SlotNotification::OperatingMode::QueueAndClear},
         {"QueueClearAndReschedule", SlotNotification::OperatingMode::QueueClearAndReschedule}});
    r.template Enum<SlotNotification::NotificationStyle>(
        {{"None", SlotNotification::NotificationStyle::None},
         {"NoSound", SlotNotification::NotificationStyle::NoSound},
         {"Default", SlotNotification::NotificationStyle::Default},
         {"Popup", SlotNotification::NotificationStyle::Popup}});
    r.template Enum<SlotNotification::PrivacyMode>({{"Secret", SlotNotification::PrivacyMode::Secret},
                                                    {"Private", SlotNotification::PrivacyMode::Private},
                                                    {"Public", SlotNotification::PrivacyMode::Public}});
    r.template Enum<LuaStrTypeE>({{"Default", LuaStrTypeE::Default}, {"UseJson", LuaStrTypeE::UseJson}});
    r.template Component<CustomDataStruct::CustomDataStructHelper>("CustomDataStructHelper");
    // Passes the function itself and does not call it, since no LuaEnv is at hand here; the
    // registrar supplies one.
    r.Lua(&OnlineLuaBindings::Register);
}

}  // namespace Networks
