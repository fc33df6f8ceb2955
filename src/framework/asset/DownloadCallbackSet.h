// DownloadCallbackSet: the failure, progress and success reports a download's caller wants.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kestrel/framework/asset/DownloadErrorCode.h"

namespace VEX::Kestrel::Core
{

class DownloadTaskInfo;

using OnDownloadFailure = std::function<void(int downloadTaskId, const DownloadTaskInfo& downloadTaskInfo,
                                             DownloadErrorCode errorCode, const std::string& errorMessage)>;
using OnDownloadProgress =
    std::function<void(int downloadTaskId, const DownloadTaskInfo& downloadTaskInfo, int64_t downloadedSize)>;
using OnDownloadSuccess = std::function<void(int downloadTaskId, const DownloadTaskInfo& downloadTaskInfo)>;

// Each member may be empty: the caller does not want that report. All run on the main thread,
// inside the download module's Update (a stop of a waiting download reports inside the stop).
struct DownloadCallbackSet
{
    OnDownloadFailure OnFailure;
    OnDownloadProgress OnProgress;
    OnDownloadSuccess OnSuccess;
};

}  // namespace VEX::Kestrel::Core
