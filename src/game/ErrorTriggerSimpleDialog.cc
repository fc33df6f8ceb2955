// ErrorTriggerSimpleDialog: the first-error mark and the error report to GameMain.TraceError.
#include "kestrel/game/ErrorTriggerSimpleDialog.h"

#include "kestrel/game/GameEntry.h"
#include "kestrel/shell/LuaManager.h"

namespace KTOV_Lumen::Slot
{

// Watches the log for serious entries and carries script-reported errors into Lua. Receiving an
// entry only raises a flag, which nothing here lowers again and which sends no report.
// TraceErrorReport is a separate path: it passes both texts through PrepareForLuaLiteral and
// pastes them into a line of Lua source for the host to run.
void ErrorTriggerSimpleDialog::OnReceiveLogEntry(const VEX::Kestrel::Engine::LogEntry& logEntry)
{
    using ::Engine::LogType;
    if (logEntry.LogType != LogType::Error && logEntry.LogType != LogType::Assert &&
        logEntry.LogType != LogType::Exception)
    {
        return;
    }
    if (GameEntry::Instance() != nullptr)
    {
        m_HasTriggtered = true;
    }
}

std::string ErrorTriggerSimpleDialog::PrepareForLuaLiteral(const std::string& text)
{
    std::string spaced;
    spaced.reserve(text.size());
    for (char c : text)
    {
        if (c == '\r')
        {
            continue;
        }
        const char d = c == '\t' ? ' ' : c;
        // The test looks at the output so far, not the input, so tabs and removed carriage returns
        // inside a run don't break it up: "a", tab, space, carriage return, space, "b" becomes "a
        // b".
        if (d == ' ' && !spaced.empty() && spaced.back() == ' ')
        {
            continue;
        }
        spaced.push_back(d);
    }
    std::string prepared;
    prepared.reserve(spaced.size() + spaced.size() / 8);
    for (char c : spaced)
    {
        switch (c)
        {
            case '\\':
                prepared += "\\\\";
                break;
            case '\n':
                prepared += "\\n";
                break;
            // A double quote would end the literal that TraceErrorReport opens, so it is swapped
            // rather than escaped.
            case '"':
                prepared += '\'';
                break;
            default:
                prepared += c;
                break;
        }
    }
    return prepared;
}

void ErrorTriggerSimpleDialog::TraceErrorReport(const std::string& logMessage, const std::string& stackTrace)
{
    const std::string message = PrepareForLuaLiteral(logMessage);
    const std::string trace = PrepareForLuaLiteral(stackTrace);
    LuaManager* host = LuaManager::Instance();
    if (host == nullptr || !host->HasGameStart())
    {
        return;
    }
    host->SafeDoString("GameMain.TraceError(\"" + message + "\", \"" + trace + "\")");
}

void ErrorTriggerSimpleDialog::QuitGame()
{
    if (GameEntry* entry = GameEntry::Instance())
    {
        entry->QuitGame();
    }
}

}  // namespace KTOV_Lumen::Slot
