// NativeDialogAndroid: the one static call into the Android dialog class.
#include "kestrel/online/NativeDialogAndroid.h"

#include "kestrel/platform/JavaBridge.h"

// Forwards the dialog's arguments unchanged, in the order of the Java signature, with the mode and
// both callback ids passed as int32_t, the width of a Java int.
void NativeDialogAndroid::Open(int mode, const std::string& title, const std::string& content,
                               const std::string& confirmText, const std::string& cancelText,
                               int confirmCallbackId, int cancelCallbackId)
{
    Platform::JavaBridge::CallStaticVoid(kDialogClass, "open",
                                         {int32_t{mode}, title, content, confirmText, cancelText,
                                          int32_t{confirmCallbackId}, int32_t{cancelCallbackId}});
}
