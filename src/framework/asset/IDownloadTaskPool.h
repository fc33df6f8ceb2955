// IDownloadTaskPool: where the download module gets its task objects and returns them.
#pragma once

#include <memory>

namespace VEX::Kestrel::Core
{

class IDownloadModule;
class IDownloadTask;
class IRefPoolModule;

class IDownloadTaskPool
{
public:
    virtual ~IDownloadTaskPool() = default;

    virtual IRefPoolModule* RefPoolModule() const = 0;
    virtual void SetRefPoolModule(IRefPoolModule* value) = 0;
    virtual IDownloadModule* DownloadModule() const = 0;
    virtual void SetDownloadModule(IDownloadModule* value) = 0;
    virtual void Init() = 0;
    virtual void ShutDown() = 0;
    virtual std::unique_ptr<IDownloadTask> Acquire() = 0;
    virtual void Release(std::unique_ptr<IDownloadTask> task) = 0;
};

}  // namespace VEX::Kestrel::Core
