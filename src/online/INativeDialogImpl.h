// INativeDialogImpl: what shows an operating-system dialog for NativeDialog.
#pragma once

#include <string>

class INativeDialogImpl
{
public:
    virtual ~INativeDialogImpl() = default;

    // Shows the dialog; the closing button's id comes back to NativeCallbackManager.
    virtual void Open(int mode, const std::string& title, const std::string& content,
                      const std::string& confirmText, const std::string& cancelText, int confirmCallbackId,
                      int cancelCallbackId) = 0;
};
