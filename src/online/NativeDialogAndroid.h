// NativeDialogAndroid: native dialogs shown by the Android class "NativeDialog".
#pragma once

#include "kestrel/online/INativeDialogImpl.h"

// Calls the static open(int, String, String, String, String, int, int) of "NativeDialog"; the
// bridge's errors reach the caller.
class NativeDialogAndroid final : public INativeDialogImpl
{
public:
    static constexpr const char* kDialogClass = "NativeDialog";

    void Open(int mode, const std::string& title, const std::string& content, const std::string& confirmText,
              const std::string& cancelText, int confirmCallbackId, int cancelCallbackId) override;
};
