// NativeAppMarket: opens the app's page in the platform's app store.
#pragma once

#include <string>

// Stateless; the engine's URL opener decides what the store link does on the device (there is
// no fallback). Main thread only.
class NativeAppMarket
{
public:
    NativeAppMarket() = delete;

    static constexpr const char* kStoreUrlPrefix = "market://details?id=";

    // Opens "market://details?id=" followed by the app's bundle identifier.
    static void OpenAppStore();
};
