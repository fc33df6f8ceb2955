// BuglyManager: the debug-button gate in front of the crash reporter.
#include "kestrel/game/BuglyManager.h"

#include "kestrel/game/GameEntry.h"
#include "kestrel/platform/CrashReportSdk.h"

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
