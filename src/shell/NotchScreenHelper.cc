// NotchScreenHelper: one static Java call.
#include "shell/NotchScreenHelper.h"

#include "platform/JavaBridge.h"

bool NotchScreenHelper::GetAndroidHasNotch()
{
    return Platform::JavaBridge::CallStaticBool("com/qm/notchscreenfit/NotchScreenHelper", "hasNotch", {});
}
