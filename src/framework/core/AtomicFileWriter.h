// AtomicFileWriter: replaces a file in one step, through a temporary file of its own beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace VEX::Kestrel::Core
{

class Stream;

// Durable: once a write returns, the new content and its name are on the storage device (files
// that must survive a crash: indexes, preferences, saved state). Cache: readers still see the old
// file or the whole new one, but a crash may lose the newest version (files that can be made
// again: cached images, build outputs).
enum class FileSyncPolicy
{
    Durable,
    Cache
};

// Each write gets a temporary name no other writer uses at the same time ("<path>.writing-<process
// id>-<count>"), so writers of the same file in other threads or processes never share one; the
// last rename wins. Durable writes sync the temporary file before the rename and the folder after
// it. A failure leaves no temporary file, and the file at path as it was unless only the folder's
// sync failed; what the caller's fill throws goes on unchanged, the writer's own failures are
// IOException naming the path.
class AtomicFileWriter
{
public:
    // Forces a file's or a folder's content to disk; Utility::IO::SyncToDisk unless a test watches.
    using SyncFunc = std::function<void(const std::string& path)>;

    explicit AtomicFileWriter(FileSyncPolicy policy, SyncFunc sync = nullptr);

    FileSyncPolicy Policy() const { return m_Policy; }

    // fill writes the new content to the stream; the folder of path must exist.
    void Write(const std::string& path, const std::function<void(Stream&)>& fill) const;
    void Write(const std::string& path, std::span<const uint8_t> bytes) const;

    // For a file the caller wrote itself (a download's temporary file): SyncFile (which may run on
    // a worker thread), then MoveIntoPlace renames it over path and, when durable, syncs the folder.
    // Both do nothing beyond the rename under the cache policy.
    void SyncFile(const std::string& path) const;
    void MoveIntoPlace(const std::string& from, const std::string& path) const;

    // The file name a temporary file of a writer stands for ("index.dat" for
    // "index.dat.writing-12-3"); nullopt for any other name.
    static std::optional<std::string> TargetNameOfTemp(std::string_view fileName);

private:
    FileSyncPolicy m_Policy;
    SyncFunc m_Sync;
};

}  // namespace VEX::Kestrel::Core
