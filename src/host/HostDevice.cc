// HostDevice: installs the helper class's static methods on the Java bridge stand-in.
#include "host/HostDevice.h"

#include "engine/device/Application.h"
#include "engine/device/SystemInfo.h"
#include "game/ClientConfig.h"
#include "platform/JavaBridge.h"

// Registers canned answers under the Java names that game code looks up, so its bridge calls work
// without a Java runtime. Static methods go straight onto the helper class, while the version code
// sits at the end of a chain: currentActivity, getPackageManager, getPackageInfo, versionCode. The
// deployment configuration has to be loaded before this runs.
void HostDevice::InstallHelperClass()
{
    using Platform::JavaBridge;
    using Platform::JavaType;
    using Platform::JavaValue;
    for (const char* getter :
         {"getNotificationContent", "getNotificationType", "getNotificationTitle", "getNotificationParam"})
    {
        JavaBridge::InstallStatic(kHelperClass, getter, JavaType::String,
                                  [](const std::vector<JavaValue>&) { return JavaValue(); });
    }
    // The identifier is asked for on each call, not stored at installation.
    JavaBridge::InstallStatic(kHelperClass, "jniGetUUID", JavaType::String,
                              [](const std::vector<JavaValue>&)
                              { return JavaValue(Engine::SystemInfo::deviceUniqueIdentifier()); });
    JavaBridge::InstallStatic(kHelperClass, "appQuit", JavaType::Void,
                              [](const std::vector<JavaValue>&)
                              {
                                  Engine::Application::Quit();
                                  return JavaValue();
                              });

    // The chain is built from its far end, because each lambda captures the object it will hand
    // out. The captured shared_ptr keeps that object alive after this method returns.
    auto info = std::make_shared<Platform::JavaObject>("android/content/pm/PackageInfo");
    // The version code is read once, here; a later configuration change doesn't reach this field.
    info->SetField("versionCode", JavaType::Int,
                   int32_t{KTOV_Lumen::Slot::ClientConfig::AppVersionCode().value_or(1)});
    auto packages = std::make_shared<Platform::JavaObject>("android/content/pm/PackageManager");
    packages->InstallMethod("getPackageInfo", JavaType::Object,
                            [info](const std::vector<JavaValue>&) { return JavaValue(info); });
    auto activity = std::make_shared<Platform::JavaObject>("com/unity3d/player/UnityPlayerActivity");
    activity->InstallMethod("getPackageManager", JavaType::Object,
                            [packages](const std::vector<JavaValue>&) { return JavaValue(packages); });
    JavaBridge::InstallStaticField("com/unity3d/player/UnityPlayer", "currentActivity", JavaType::Object,
                                   JavaValue(activity));
}
