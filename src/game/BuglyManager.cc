// BuglyManager: the debug-button gate in front of the crash reporter.
#include "game/BuglyManager.h"

#include "game/GameEntry.h"
#include "platform/CrashReportSdk.h"

namespace Bugly
{

void BuglyManager::Init()
{
    ComponentSingleton<BuglyManager>::Init();
    InitBugly();
}

void BuglyManager::InitBugly()
{
    const KTOV_Lumen::Slot::GameEntry* entry = KTOV_Lumen::Slot::GameEntry::Instance();
    if (entry != nullptr && entry->IsShowDebugButton())
    {
        return;
    }
    Platform::CrashReportSdk::EnableExceptionHandling();
}

}  // namespace Bugly
