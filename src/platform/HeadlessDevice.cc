// HeadlessDevice: installs the helper class's static methods on the Java bridge stand-in.
#include "kestrel/platform/HeadlessDevice.h"

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/SystemInfo.h"
#include "kestrel/platform/AndroidActivity.h"
#include "kestrel/platform/JavaBridge.h"

namespace Platform
{

// Fills the Java bridge with fixed answers for a device that has no phone behind it. The helper
// class's static methods come first; then a small chain of objects is built from the inside out:
// package info, the package manager that returns it, and the activity that returns the manager.
// The shared pointers captured by the lambdas keep those objects alive after this method returns.
// A bridge reset drops the installed classes, so this has to run again after one.
void HeadlessDevice::InstallHelperClass(int32_t versionCode)
{
    for (const char* getter :
         {"getNotificationContent", "getNotificationType", "getNotificationTitle", "getNotificationParam"})
    {
        // The empty value counts as null, which the bridge accepts from a String method; the
        // Boolean methods below must give a real value.
        JavaBridge::InstallStatic(kHelperClass, getter, JavaType::String,
                                  [](const std::vector<JavaValue>&) { return JavaValue(); });
    }
    // The identifier is read at each call, not at installation.
    JavaBridge::InstallStatic(kHelperClass, "jniGetUUID", JavaType::String,
                              [](const std::vector<JavaValue>&)
                              { return JavaValue(Engine::SystemInfo::deviceUniqueIdentifier()); });
    // A headless machine: no device facts, no apps, no VPN, and it is no phone.
    JavaBridge::InstallStatic(kHelperClass, "getDeviceInfo", JavaType::String,
                              [](const std::vector<JavaValue>&) { return JavaValue(); });
    JavaBridge::InstallStatic(kHelperClass, "checkApkExist", JavaType::Boolean,
                              [](const std::vector<JavaValue>&) { return JavaValue(false); });
    JavaBridge::InstallStatic(kHelperClass, "getDeviceUseVPN", JavaType::Boolean,
                              [](const std::vector<JavaValue>&) { return JavaValue(false); });
    JavaBridge::InstallStatic(kHelperClass, "getIsEmulator", JavaType::Boolean,
                              [](const std::vector<JavaValue>&) { return JavaValue(true); });
    JavaBridge::InstallStatic(kHelperClass, "appQuit", JavaType::Void,
                              [](const std::vector<JavaValue>&)
                              {
                                  Engine::Application::Quit();
                                  return JavaValue();
                              });

    auto info = std::make_shared<JavaObject>("android/content/pm/PackageInfo");
    // Readers must ask for this field as Int: GetField treats any other type as a missing field.
    info->SetField("versionCode", JavaType::Int, versionCode);
    auto packages = std::make_shared<JavaObject>("android/content/pm/PackageManager");
    // The arguments are ignored, so every package name gets the same info.
    packages->InstallMethod("getPackageInfo", JavaType::Object,
                            [info](const std::vector<JavaValue>&) { return JavaValue(info); });
    auto activity = std::make_shared<JavaObject>("com/unity3d/player/UnityPlayerActivity");
    activity->InstallMethod("getPackageManager", JavaType::Object,
                            [packages](const std::vector<JavaValue>&) { return JavaValue(packages); });
    // The activity also starts intents (store page, support mail) through the framework stand-in.
    Platform::AndroidActivity::Install(activity);
}

}  // namespace Platform
