// SimpleDialogMode: which buttons a simple dialog offers.
#pragma once

enum class SimpleDialogMode
{
    OneConfirmButton = 0,
    OneCancelButton = 1,
    TwoButtons = 2,
};
