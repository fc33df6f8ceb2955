// ErrorTriggerSimpleDialog: the log collector that notes the first error and lets scripts report
// an error to the Lua game.
#pragma once

#include <string>

#include "kestrel/framework/core/engine/ILogCollector.h"

namespace KTOV_Lumen::Slot
{

// Always installed by the composition root; reached by scripts through
// GameEntry.ErrorTriggerSimpleDialog. Main thread only.
class ErrorTriggerSimpleDialog final : public VEX::Kestrel::Engine::ILogCollector
{
public:
    // Set by the first Error, Assert or Exception entry that arrives while a GameEntry exists.
    bool m_HasTriggtered = false;

    void OnReceiveLogEntry(const VEX::Kestrel::Engine::LogEntry& logEntry) override;

    // Once the Lua game has started, runs GameMain.TraceError("<message>", "<stack trace>") with
    // both texts made safe for a one-line Lua string literal; before that the report is dropped.
    void TraceErrorReport(const std::string& logMessage, const std::string& stackTrace);
    // Quits through the composition root when one exists.
    void QuitGame();

    // What TraceErrorReport does to each text: tabs to spaces, carriage returns removed, runs of
    // spaces to one, backslashes doubled, line feeds to "\n", double quotes to single quotes.
    static std::string PrepareForLuaLiteral(const std::string& text);
};

}  // namespace KTOV_Lumen::Slot
