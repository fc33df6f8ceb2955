// DownloadTaskInfo: what to download, where to, what to expect, whom to tell; always copied.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "kestrel/framework/asset/DownloadCallbackSet.h"

namespace VEX::Kestrel::Core
{

// A download request as the module's callers describe it. The constructors check the URL and the
// save path; the setters take any value.
class DownloadTaskInfo
{
public:
    // Fails with ArgumentException "urlStr" for an empty URL, else "savePath" for an empty path.
    DownloadTaskInfo(std::string urlStr, std::string savePath, int64_t size, std::optional<uint32_t> crc32,
                     DownloadCallbackSet callbackSet, std::any context);
    // Size -1, no CRC-32, no context.
    DownloadTaskInfo(std::string urlStr, std::string savePath, DownloadCallbackSet callbackSet);

    const std::string& UrlStr() const { return m_UrlStr; }
    void SetUrlStr(std::string value) { m_UrlStr = std::move(value); }
    // The final file; its folder is made when needed.
    const std::string& SavePath() const { return m_SavePath; }
    void SetSavePath(std::string value) { m_SavePath = std::move(value); }
    // Expected size in bytes; 0 or less is unknown (no size check, no early completion).
    int64_t Size() const { return m_Size; }
    void SetSize(int64_t value) { m_Size = value; }
    // Expected CRC-32 of the whole file; none skips the checksum check.
    const std::optional<uint32_t>& Crc32() const { return m_Crc32; }
    void SetCrc32(std::optional<uint32_t> value) { m_Crc32 = value; }
    const DownloadCallbackSet& CallbackSet() const { return m_CallbackSet; }
    void SetCallbackSet(DownloadCallbackSet value) { m_CallbackSet = std::move(value); }
    // Handed back unchanged in every callback.
    const std::any& Context() const { return m_Context; }
    void SetContext(std::any value) { m_Context = std::move(value); }
    // Whether the checked file is fsynced before it is moved into place and its folder after
    // (default true); a caller that makes the files durable itself before listing them turns it off.
    bool FlushToDisk() const { return m_FlushToDisk; }
    void SetFlushToDisk(bool value) { m_FlushToDisk = value; }

private:
    std::string m_UrlStr;
    std::string m_SavePath;
    int64_t m_Size = -1;
    std::optional<uint32_t> m_Crc32;
    DownloadCallbackSet m_CallbackSet;
    std::any m_Context;
    bool m_FlushToDisk = true;
};

}  // namespace VEX::Kestrel::Core
