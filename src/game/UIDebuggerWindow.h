// UIDebuggerWindow: the debugger overlay's "Game/UI" window: test dialogs, errors, an exception
// and a low-memory warning.
#pragma once

#include "kestrel/game/ScrollableDebuggerWindowBase.h"

namespace KTOV_Lumen::Slot
{

// The notification buttons are drawn for the Android build's layout and do nothing here.
class UIDebuggerWindow final : public VEX::Kestrel::Engine::ScrollableDebuggerWindowBase
{
public:
    int SimpleDialogCount() const { return m_SimpleDialogCount; }

protected:
    void OnDrawScrollableWindow() override;

private:
    int m_SimpleDialogCount = 0;
};

}  // namespace KTOV_Lumen::Slot
