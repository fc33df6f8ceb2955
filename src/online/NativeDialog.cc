// NativeDialog: the mode check, null texts as "" and the kept implementation.
#include "kestrel/online/NativeDialog.h"

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/online/NativeDialogAndroid.h"

// Checks the mode, replaces missing texts with empty ones and forwards the call to a single
// implementation that Impl creates lazily and keeps for later dialogs.
INativeDialogImpl& NativeDialog::Impl()
{
    if (!s_Impl)
    {
        s_Impl = std::make_unique<NativeDialogAndroid>();
    }
    return *s_Impl;
}

void NativeDialog::Open(int mode, const std::optional<std::string>& title,
                        const std::optional<std::string>& content,
                        const std::optional<std::string>& confirmText,
                        const std::optional<std::string>& cancelText, int confirmCallbackId,
                        int cancelCallbackId)
{
    // Tested before Impl() is reached, so a bad mode does not create the implementation either.
    if (mode != 1 && mode != 2)
    {
        throw VEX::Kestrel::Core::ArgumentOutOfRangeException("mode");
    }
    Impl().Open(mode, title.value_or(""), content.value_or(""), confirmText.value_or(""),
                cancelText.value_or(""), confirmCallbackId, cancelCallbackId);
}
