// UIDebuggerWindow: the test buttons.
#include "kestrel/game/UIDebuggerWindow.h"

#include <string>

#include "kestrel/engine/gui/GUI.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/game/SimpleDialog.h"

namespace KTOV_Lumen::Slot
{

using ::Engine::GUILayout;
using VEX::Kestrel::Engine::Log;

// Draws the test buttons and handles their clicks in the same pass, since each Button call both
// lays out the button and reports whether it was pressed. The only state kept between passes is
// the dialog counter.
void UIDebuggerWindow::OnDrawScrollableWindow()
{
    if (GUILayout::Button("Open Simple Dialog", {GUILayout::Height(30)}))
    {
        // Incremented before use, so the first dialog reads TITLE1, Content1, CONFIRM1 and
        // CANCEL1, and the number tells stacked dialogs apart.
        const std::string n = std::to_string(++m_SimpleDialogCount);
        SimpleDialogData data;
        data.Mode = SimpleDialogMode::TwoButtons;
        data.Title = "TITLE" + n;
        data.Content = "Content" + n;
        data.ConfirmText = "CONFIRM" + n;
        data.CancelText = "CANCEL" + n;
        data.OnClickConfirmButton = [] { Log::Info("[SimpleDialog] On click confirm button."); };
        data.OnClickCancelButton = [] { Log::Info("[SimpleDialog] On click cancel button."); };
        SimpleDialog::Show(data, false);
    }
    if (GUILayout::Button("Trigger Error", {GUILayout::Height(30)}))
    {
        Log::Error("This is an intentionally triggered error.");
    }
    if (GUILayout::Button("Trigger Exception", {GUILayout::Height(30)}))
    {
        // Leaves the method at once, so the buttons below are not drawn in the pass that throws.
        throw VEX::Kestrel::Core::InvalidOperationException("This is an intentionally triggered exception.");
    }
    if (GUILayout::Button("Trigger Low Memory", {GUILayout::Height(30)}))
    {
        if (GameEntry* entry = GameEntry::Instance())
        {
            entry->OnLowMemory();
        }
    }
    // The results of these calls are dropped on purpose; the loop only keeps the rows in the
    // layout.
    for (const char* label :
         {"Debug_CancelOne", "Debug_CancelRepeat", "Debug_ClearAll", "DumpIosNotifications"})
    {
        GUILayout::Button(label, {GUILayout::Height(30)});
    }
}

}  // namespace KTOV_Lumen::Slot
