// SimpleDialog: the router through which the system asks for a modal dialog.
#pragma once

#include "kestrel/game/SimpleDialogData.h"

// Before the Lua game has started it can only show the launch's network-error panel; afterwards it
// hands the dialog to Lua's GameMain.OpenDialog. Main thread only; never fails.
class SimpleDialog
{
public:
    SimpleDialog() = delete;

    // Nothing without the composition root. Before the game starts: the network-error panel, the
    // data unused. After: GameMain.OpenDialog(mode as int, title, content, confirm text, cancel
    // text, confirm action, cancel action, clearStack) as a protected call; a Lua error there
    // (GameMain or OpenDialog missing included) is logged at error level, never thrown.
    static void Show(const SimpleDialogData& data, bool clearStack);
};
