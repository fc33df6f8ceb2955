// SdkTestFixture: the shell fixture with the platform stand-ins reset and an Android player.
#pragma once

#include "engine/device/Application.h"
#include "engine/device/PlayerPrefs.h"
#include "engine/device/SystemInfo.h"
#include "platform/AnalyticsSdk.h"
#include "platform/AttributionSdk.h"
#include "platform/JavaBridge.h"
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
