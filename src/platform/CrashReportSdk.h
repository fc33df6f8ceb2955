// CrashReportSdk: stands in for the crash-reporting SDK's switch for its exception handler;
// records whether it was turned on.
#pragma once

namespace Platform
{

// Main thread only.
class CrashReportSdk
{
public:
    CrashReportSdk() = delete;

    static void EnableExceptionHandling();
    static bool IsExceptionHandlingEnabled();
    static void Reset();
};

}  // namespace Platform
