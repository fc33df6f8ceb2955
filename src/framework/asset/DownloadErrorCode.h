// DownloadErrorCode: why a download failed, as handed to its failure callback.
#pragma once

#include <cstdint>
#include <string_view>

namespace VEX::Kestrel::Core
{

enum class DownloadErrorCode : int32_t
{
    Unknown = 1,
    StoppedByUser = 2,    // stopped through StopDownloading without the quiet flag
    Timeout = 3,          // the module's time-out passed while the transfer ran
    Network = 4,          // the transport could not complete the transfer
    Web = 5,              // the server answered with an HTTP error status
    WrongChecksum = 6,    // the finished file's CRC-32 differs from the expected one
    WrongSize = 7,        // the file's size differs from the expected one
    FileIOException = 8,  // the temp file could not be written, read or moved
};

constexpr std::string_view ToString(DownloadErrorCode code)
{
    switch (code)
    {
        case DownloadErrorCode::Unknown:
            return "Unknown";
        case DownloadErrorCode::StoppedByUser:
            return "StoppedByUser";
        case DownloadErrorCode::Timeout:
            return "Timeout";
        case DownloadErrorCode::Network:
            return "Network";
        case DownloadErrorCode::Web:
            return "Web";
        case DownloadErrorCode::WrongChecksum:
            return "WrongChecksum";
        case DownloadErrorCode::WrongSize:
            return "WrongSize";
        case DownloadErrorCode::FileIOException:
            return "FileIOException";
    }
    return "Unknown";
}

}  // namespace VEX::Kestrel::Core
