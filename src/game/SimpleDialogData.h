// SimpleDialogData: what a modal dialog asks: title, content, buttons and their actions.
#pragma once

#include <functional>
#include <string>

#include "kestrel/game/SimpleDialogMode.h"

// A plain value; empty actions mean the button does nothing but close.
struct SimpleDialogData
{
    std::string Title;
    std::string Content;
    SimpleDialogMode Mode = SimpleDialogMode::OneConfirmButton;
    std::function<void()> OnClickConfirmButton;
    std::function<void()> OnClickCancelButton;
    std::string CancelText;
    std::string ConfirmText;
};
