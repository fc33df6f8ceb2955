// AtomicFileWriter: the temporary name is made unique with the process id and a counter, and
// claimed with an exclusive create, so a name left by a crashed process is skipped, never reused.
#include "kestrel/framework/core/AtomicFileWriter.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/FileStream.h"
#include "kestrel/framework/core/Stream.h"
#include "kestrel/framework/core/Utility.IO.h"

namespace fs = std::filesystem;

namespace VEX::Kestrel::Core
{

namespace
{

// Replaces a file by filling a uniquely named temporary beside it and renaming that over the
// target. Write runs the steps in order: create, fill, close, SyncFile, MoveIntoPlace, and it
// removes the temporary when one of the steps after the create throws. CreateTemp builds names
// with this infix and TargetNameOfTemp takes them apart, so a change to the name's form must be
// made in both.
constexpr std::string_view kTempInfix = ".writing-";
constexpr int kMaxNameAttempts = 100;

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string FolderOf(const std::string& path)
{
    const fs::path folder = fs::path(path).parent_path();
    // A bare "index.dat" has an empty parent, and an empty string names no folder to sync, so the
    // current folder stands in.
    return folder.empty() ? std::string(".") : folder.string();
}

// A fresh temporary file beside path, opened for writing; its name is in temp.
std::unique_ptr<FileStream> CreateTemp(const std::string& path, std::string& temp)
{
    // Relaxed order is enough, as only the uniqueness of each number within the process matters.
    static std::atomic<unsigned> s_Count{0};
    for (int attempt = 0;; ++attempt)
    {
        temp = path + std::string(kTempInfix) + std::to_string(::getpid()) + "-" +
               std::to_string(s_Count.fetch_add(1, std::memory_order_relaxed));
        try
        {
            return std::make_unique<FileStream>(temp, FileMode::CreateNew, FileAccess::Write);
        }
        catch (const IOException&)
        {
            std::error_code ec;
            // Only a name that is already taken leads to another try; with a missing folder
            // nothing exists at temp, so the error goes out at once. symlink_status looks at the
            // link itself, so a dangling link also counts as taken.
            if (attempt + 1 >= kMaxNameAttempts || !fs::exists(fs::symlink_status(temp, ec)))
            {
                throw;
            }
        }
    }
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(FileSyncPolicy policy, SyncFunc sync)
    : m_Policy(policy), m_Sync(sync ? std::move(sync) : SyncFunc(&Utility::IO::SyncToDisk))
{
}

void AtomicFileWriter::Write(const std::string& path, const std::function<void(Stream&)>& fill) const
{
    std::string temp;
    std::unique_ptr<FileStream> stream = CreateTemp(path, temp);
    try
    {
        fill(*stream);
        // Closed before the sync and the rename, so a failure here still leaves the old target
        // untouched.
        stream->Close();
        SyncFile(temp);
        MoveIntoPlace(temp, path);
    }
    catch (...)
    {
        stream.reset();
        std::error_code ignored;
        // The error code keeps a failed removal from replacing the original exception. After a
        // failed folder sync the rename has already used up the name, so there is nothing to
        // remove.
        fs::remove(temp, ignored);
        throw;
    }
}

void AtomicFileWriter::Write(const std::string& path, std::span<const uint8_t> bytes) const
{
    Write(path, [bytes](Stream& stream) { stream.Write(bytes); });
}

void AtomicFileWriter::SyncFile(const std::string& path) const
{
    if (m_Policy == FileSyncPolicy::Durable)
    {
        m_Sync(path);
    }
}

void AtomicFileWriter::MoveIntoPlace(const std::string& from, const std::string& path) const
{
    if (std::rename(from.c_str(), path.c_str()) != 0)
    {
        // Copied first, because building the message may change errno.
        const int error = errno;
        throw IOException("Cannot move '" + from + "' into place at '" + path + "': " + std::strerror(error) +
                          ".");
    }
    // The rename itself reaches the disk only with the folder's entry.
    if (m_Policy == FileSyncPolicy::Durable)
    {
        m_Sync(FolderOf(path));
    }
}

std::optional<std::string> AtomicFileWriter::TargetNameOfTemp(std::string_view fileName)
{
    // The last infix counts, so "a.writing-b.writing-12-3" gives "a.writing-b"; an infix at
    // position 0 leaves no target name.
    const size_t infix = fileName.rfind(kTempInfix);
    if (infix == std::string_view::npos || infix == 0)
    {
        return std::nullopt;
    }
    const std::string_view unique = fileName.substr(infix + kTempInfix.size());
    const size_t dash = unique.find('-');
    if (dash == std::string_view::npos || !AllDigits(unique.substr(0, dash)) ||
        !AllDigits(unique.substr(dash + 1)))
    {
        return std::nullopt;
    }
    return std::string(fileName.substr(0, infix));
}

}  // namespace VEX::Kestrel::Core
