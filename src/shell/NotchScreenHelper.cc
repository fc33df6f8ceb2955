// NotchScreenHelper: one static Java call.
#include "kestrel/shell/NotchScreenHelper.h"

#include "kestrel/platform/JavaBridge.h"

// Asks a static Java method, called without arguments, for its boolean answer.
bool NotchScreenHelper::GetAndroidHasNotch()
{
    return Platform::JavaBridge::CallStaticBool("com/qm/notchscreenfit/NotchScreenHelper", "hasNotch", {});
}
