// IO: entries are classified with symlink_status, so a link to a folder is an entry, never a
// folder to descend into or remove.
#include "kestrel/framework/core/Utility.IO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace fs = std::filesystem;

namespace VEX::Kestrel::Core::Utility
{

namespace
{

[[noreturn]] void Fail(const fs::path& path, const std::error_code& error)
{
    throw IOException(error.message() + " : '" + path.string() + "'");
}

// Returns whether folder is empty once its empty sub-folders are gone.
bool RemoveEmptyBelow(const fs::path& folder)
{
    std::error_code error;
    std::vector<fs::path> subFolders;
    bool holdsOther = false;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        fs::file_status status = it->symlink_status(error);
        if (error)
        {
            break;
        }
        if (fs::is_directory(status))
        {
            subFolders.push_back(it->path());
        }
        else
        {
            holdsOther = true;
        }
    }
    if (error)
    {
        Fail(folder, error);
    }
    bool empty = !holdsOther;
    for (const fs::path& sub : subFolders)
    {
        if (!RemoveEmptyBelow(sub))
        {
            empty = false;
            continue;
        }
        // rmdir, not remove: it fails on a folder that is not empty (an entry added meanwhile) and
        // on anything that is no longer a folder, so only an empty folder is ever deleted.
        if (::rmdir(sub.c_str()) != 0)
        {
            int err = errno;
            if (err == ENOTEMPTY || err == EEXIST || err == ENOTDIR)
            {
                empty = false;
            }
            else if (err != ENOENT)
            {
                Fail(sub, std::error_code(err, std::generic_category()));
            }
        }
    }
    return empty;
}

}  // namespace

void IO::DeleteEmptyFolders(const fs::path& startingDirectoryPath)
{
    std::error_code error;
    fs::path fullPath = fs::absolute(startingDirectoryPath, error).lexically_normal();
    if (error || !fs::is_directory(fs::status(fullPath, error)))
    {
        throw DirectoryNotFoundException(
            Text::Format("Directory doesn't exist at path '{0}'.", fullPath.string()));
    }
    RemoveEmptyBelow(fullPath);
}

void IO::SyncToDisk(const std::string& path)
{
    int fd;
    do
    {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        throw IOException(
            Text::Format("Cannot open '{0}' to sync it: {1}.", path, std::string(std::strerror(errno))));
    }
    int rc;
    do
    {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const int error = rc != 0 ? errno : 0;
    ::close(fd);
    if (error != 0)
    {
        throw IOException(Text::Format("Cannot sync '{0}': {1}.", path, std::string(std::strerror(error))));
    }
}

}  // namespace VEX::Kestrel::Core::Utility
