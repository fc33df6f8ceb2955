// IDownloadTask: one ongoing download, as the download module drives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kestrel/framework/asset/DownloadErrorCode.h"
#include "kestrel/framework/asset/DownloadTaskInfo.h"
#include "kestrel/framework/core/TimeStruct.h"

namespace VEX::Kestrel::Core
{

class IDownloadModule;

// Given an id, an info and its module, then Init and Start; ticked until IsDone or an ErrorCode;
// Reset before it returns to its pool.
class IDownloadTask
{
public:
    virtual ~IDownloadTask() = default;

    virtual IDownloadModule* DownloadModule() const = 0;
    virtual void SetDownloadModule(IDownloadModule* value) = 0;
    virtual int DownloadTaskId() const = 0;
    virtual void SetDownloadTaskId(int value) = 0;
    virtual const std::optional<DownloadTaskInfo>& Info() const = 0;
    virtual void SetInfo(std::optional<DownloadTaskInfo> value) = 0;
    // The resume offset plus the bytes received.
    virtual int64_t DownloadedSize() const = 0;
    virtual std::optional<DownloadErrorCode> ErrorCode() const = 0;
    virtual const std::string& ErrorMessage() const = 0;
    // True only after a successful check and move onto the save path.
    virtual bool IsDone() const = 0;
    // Seconds spent transferring.
    virtual float TimeUsed() const = 0;
    virtual void Start() = 0;
    virtual void Update(TimeStruct timeStruct) = 0;
    virtual void Stop() = 0;
    virtual void Reset() = 0;
    virtual void Init() = 0;
};

}  // namespace VEX::Kestrel::Core
