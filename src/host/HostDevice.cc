// HostDevice: installs the helper class's static methods on the Java bridge stand-in.
#include "host/HostDevice.h"

#include "engine/Application.h"
#include "engine/SystemInfo.h"
#include "platform/JavaBridge.h"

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
    JavaBridge::InstallStatic(kHelperClass, "jniGetUUID", JavaType::String, [](const std::vector<JavaValue>&)
                              { return JavaValue(Engine::SystemInfo::deviceUniqueIdentifier()); });
    JavaBridge::InstallStatic(kHelperClass, "appQuit", JavaType::Void,
                              [](const std::vector<JavaValue>&)
                              {
                                  Engine::Application::Quit();
                                  return JavaValue();
                              });
}
