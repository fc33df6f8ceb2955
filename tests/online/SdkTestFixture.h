// SdkTestFixture: the shell fixture with the platform stand-ins reset and an Android player.
#pragma once

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/platform/AnalyticsSdk.h"
#include "kestrel/platform/AttributionSdk.h"
#include "kestrel/platform/JavaBridge.h"
#include "support/ShellTest.h"

namespace SdkTest
{

class SdkFixture : public ShellTest::ShellFixture
{
protected:
    static constexpr const char* kHelper = "com/tarnwick/velbrook/QmSDKCommon";

    static void RunOn(const char* platform, bool editor = false)
    {
        Engine::Application::SetPlatformName(platform);
        Engine::Application::SetIsEditor(editor);
    }
};

}  // namespace SdkTest
