// NativeDialogDummy: a native dialog that shows nothing, for builds without one.
#pragma once

#include "kestrel/online/INativeDialogImpl.h"

class NativeDialogDummy final : public INativeDialogImpl
{
public:
    void Open(int, const std::string&, const std::string&, const std::string&, const std::string&, int,
              int) override
    {
    }
};
