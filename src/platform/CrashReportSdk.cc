// CrashReportSdk: one flag.
#include "kestrel/platform/CrashReportSdk.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Holds one process-wide flag: enabling turns it on, the query reads it, and the reset that
// s_Joined registers with the engine's global state turns it off again.
bool& Enabled()
{
    static bool enabled = false;
    return enabled;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&CrashReportSdk::Reset);

}  // namespace

void CrashReportSdk::EnableExceptionHandling()
{
    Enabled() = true;
}

bool CrashReportSdk::IsExceptionHandlingEnabled()
{
    return Enabled();
}

void CrashReportSdk::Reset()
{
    Enabled() = false;
}

}  // namespace Platform
