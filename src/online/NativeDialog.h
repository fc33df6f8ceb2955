// NativeDialog: opens an operating-system dialog with a confirm and a cancel button.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kestrel/online/INativeDialogImpl.h"

// Static; the implementation is made on first use and kept (this build is Android's). The
// buttons' ids come from NativeCallbackManager; a negative id means no callback. Main thread only.
class NativeDialog
{
public:
    NativeDialog() = delete;

    // NativeDialogAndroid, made on first use.
    static INativeDialogImpl& Impl();

    // mode is 1 or 2, else ArgumentOutOfRangeException for "mode" and nothing opens; a missing
    // text is passed as "".
    static void Open(int mode, const std::optional<std::string>& title,
                     const std::optional<std::string>& content, const std::optional<std::string>& confirmText,
                     const std::optional<std::string>& cancelText, int confirmCallbackId,
                     int cancelCallbackId);

private:
    static inline std::unique_ptr<INativeDialogImpl> s_Impl;
};
