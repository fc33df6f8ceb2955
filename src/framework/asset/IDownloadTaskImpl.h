// IDownloadTaskImpl: the transport of one download; how its bytes travel is the transport's affair.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kestrel/framework/asset/DownloadErrorCode.h"
#include "kestrel/framework/core/TimeStruct.h"

namespace VEX::Kestrel::Core
{

class Stream;

// Called only by its download task, on the main thread. A transport is made once per pooled task
// object and reused, so it keeps its buffers across downloads.
class IDownloadTaskImpl
{
public:
    virtual ~IDownloadTaskImpl() = default;

    // The response is complete.
    virtual bool IsDone() const = 0;
    // Response bytes received since OnStart.
    virtual int64_t RealDownloadedSize() const = 0;
    virtual int ChunkSizeToSave() const = 0;
    virtual void SetChunkSizeToSave(int value) = 0;
    // Set when the transfer failed.
    virtual std::optional<DownloadErrorCode> ErrorCode() const = 0;
    virtual const std::string& ErrorMessage() const = 0;
    virtual void OnReset() = 0;
    // Asks for the bytes from startByteIndex on.
    virtual void OnStart(const std::string& urlStr, int64_t startByteIndex) = 0;
    virtual void OnStop() = 0;
    virtual void OnTimeOut() = 0;
    virtual void OnDownloadError() = 0;
    // Writes to stream, in order, the size response bytes received since the previous call;
    // offset is how many response bytes were handed over before them.
    virtual void WriteDownloadedContent(Stream& stream, int64_t offset, int64_t size) = 0;
    virtual void Update(TimeStruct timeStruct) = 0;
    // True once the answer shows that what the temp file already holds must go: the server sent
    // the whole file instead of the asked range, or refused the range. The task then empties the
    // temp file before writing, and the response bytes count from offset 0.
    virtual bool DiscardsResumedBytes() const { return false; }
};

}  // namespace VEX::Kestrel::Core
