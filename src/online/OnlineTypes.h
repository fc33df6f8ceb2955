// OnlineTypes: the online library's registration entry: NetworkManager, the SDK bridges and the
// Lua-bound helpers of the game channel and the HTTP requests.
#pragma once

#include "online/AIHelpManager.h"
#include "online/AdjustSdk.h"
#include "online/CustomDataStructHelper.h"
#include "online/FireBaseSdk.h"
#include "online/FirebaseAnalyticsSDK.h"
#include "online/NativeCallbackManager.h"
#include "online/NetworkManager.h"
#include "online/OnlineLuaBindings.h"
#include "online/SdkManager.h"

namespace Networks
{

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterOnlineTypes(R& r)
{
    r.template Component<KTOV_Lumen::Slot::NetworkManager>("NetworkManager");
    r.template Component<SdkManager>("SdkManager");
    r.template Component<AdjustSdk>("AdjustSdk");
    r.template Component<FireBaseSdk>("FireBaseSdk");
    r.template Component<FirebaseAnalyticsSDK>("FirebaseAnalyticsSDK");
    r.template Component<AIHelpManager>("AIHelpManager");
    r.template Component<NativeCallbackManager>("NativeCallbackManager");
    r.template Component<CustomDataStruct::CustomDataStructHelper>("CustomDataStructHelper");
    r.Lua(&OnlineLuaBindings::Register);
}

}  // namespace Networks
