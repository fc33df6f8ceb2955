// DownloadTaskInfo: the constructors' checks.
#include "kestrel/framework/asset/DownloadTaskInfo.h"

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core
{

// Arguments are moved into the members before the checks run, so the checks read the members and
// not the emptied parameters. The URL is tested first: when both strings are empty, the exception
// names urlStr.
DownloadTaskInfo::DownloadTaskInfo(std::string urlStr, std::string savePath, int64_t size,
                                   std::optional<uint32_t> crc32, DownloadCallbackSet callbackSet,
                                   std::any context)
    : m_UrlStr(std::move(urlStr)),
      m_SavePath(std::move(savePath)),
      m_Size(size),
      m_Crc32(crc32),
      m_CallbackSet(std::move(callbackSet)),
      m_Context(std::move(context))
{
    if (m_UrlStr.empty())
    {
        throw ArgumentException("urlStr");
    }
    if (m_SavePath.empty())
    {
        throw ArgumentException("savePath");
    }
}

// Delegating sends this form through the same two checks, so an empty URL or path throws here as
// well.
DownloadTaskInfo::DownloadTaskInfo(std::string urlStr, std::string savePath, DownloadCallbackSet callbackSet)
    : DownloadTaskInfo(std::move(urlStr), std::move(savePath), -1, std::nullopt, std::move(callbackSet),
                       std::any())
{
}

}  // namespace VEX::Kestrel::Core
