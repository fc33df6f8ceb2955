// Files: POSIX reads and the AtomicFileWriter for writes, so a replaced file is always whole.
#include "kestrel/framework/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"

namespace fs = std::filesystem;

namespace VEX::Kestrel::Core
{

namespace
{

// Wraps the path in single quotes for the messages; a quote inside the path is not escaped, so the
// result is for reading, not for parsing.
std::string Quoted(const fs::path& path)
{
    // Appended rather than "'" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on that insert.
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// Takes the errno value as a parameter, so building the message cannot disturb it. ENOENT on /a/b
// gives "Cannot open '/a/b': No such file or directory." with the usual Linux wording.
[[noreturn]] void ThrowIO(const std::string& what, const fs::path& path, int error)
{
    throw IOException(what + " " + Quoted(path) + ": " + std::strerror(error) + ".");
}

[[noreturn]] void ThrowIO(const std::string& what, const fs::path& path, const std::error_code& ec)
{
    throw IOException(what + " " + Quoted(path) + ": " + ec.message() + ".");
}

// Clears "read-only": the owner may read and write (and list, for a folder). Links are left alone.
void MakeOwnerWritable(const fs::path& path, const fs::file_status& status)
{
    // A folder also needs the execute bit, since without it the entries inside can be neither
    // examined nor removed.
    const fs::perms wanted = fs::is_directory(status)
                                 ? fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec
                                 : fs::perms::owner_read | fs::perms::owner_write;
    // fs::permissions follows links, so going on with a link would change the mode of whatever it
    // points to. Entries that already have the wanted bits cost no system call.
    if (fs::is_symlink(status) || (status.permissions() & wanted) == wanted)
    {
        return;
    }
    std::error_code ec;
    // The bits are added, not set: a file with mode 0444 becomes 0644, and the rights of group and
    // others stay as they were.
    fs::permissions(path, wanted, fs::perm_options::add, ec);
    if (ec)
    {
        ThrowIO("Cannot reset the attributes of", path, ec);
    }
}

// Owns one descriptor and closes it on every way out, exceptions included. A negative value from a
// failed open is accepted and never closed, so callers can wrap first and check Get() afterwards.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_Fd(fd) {}
    ~FileDescriptor()
    {
        if (m_Fd >= 0)
        {
            ::close(m_Fd);
        }
    }
    // A copy would close the same number twice, and by then the system may have given it to
    // another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_Fd; }

private:
    int m_Fd;
};

std::string TextOf(const std::vector<uint8_t>& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    // Only a mark at the very start is dropped; the same three bytes further on stay in the text.
    if (text.starts_with("\xEF\xBB\xBF"))
    {
        text.erase(0, 3);
    }
    return text;
}

// Breaks at each line ending and keeps empty lines in between. For "a\r\nb\n", the "\r" at 1
// yields "a" and start becomes 3, then the "\n" at 4 yields "b" and start becomes 5, the size, so
// no empty third line follows. Empty text gives no lines.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n' || text[i] == '\r')
        {
            lines.push_back(text.substr(start, i - start));
            // Steps over the "\n" of a "\r\n" pair, which would otherwise count as a second, empty
            // line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size())
    {
        lines.push_back(text.substr(start));
    }
    return lines;
}

// Every entry below folder at all levels (links to folders listed, not entered), sorted.
template <class Keep>
std::vector<std::string> ListBelow(const std::string& folder, Keep&& keep)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
    {
        throw DirectoryNotFoundException("Could not find a part of the path '" + folder + "'.");
    }
    std::vector<std::string> found;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    // The error_code form reports a failed step through ec instead of throwing; the loop then
    // stops and the check below turns it into an IOException. One unreadable sub-folder therefore
    // fails the whole listing rather than giving a partial one.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    {
        if (keep(*it))
        {
            found.push_back(it->path().string());
        }
    }
    if (ec)
    {
        ThrowIO("Cannot list", folder, ec);
    }
    // The file system returns entries in no fixed order. Whole paths are compared byte by byte, so
    // "a.txt" comes before "a/b", because '.' sorts before '/'.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> FilesBelow(const std::string& folder)
{
    return ListBelow(folder,
                     [](const fs::directory_entry& entry)
                     {
                         std::error_code ec;
                         // Follows links, so a link to a regular file counts as a file. An entry
                         // whose status cannot be read, such as a dangling link, is left out
                         // without an error.
                         return entry.is_regular_file(ec);
                     });
}

}  // namespace

// ---- Path text ----

std::string Files::FormatToEnginePath(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string Files::FormatToSysFilePath(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

std::string Files::GetFileExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t separator = path.find_last_of("/\\");
    // A full stop counts only in the last path component and only with text after it: "dir.d/file"
    // and "name." give "", while "a/.cfg" gives ".cfg".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator) ||
        dot + 1 == path.size())
    {
        return {};
    }
    std::string extension = path.substr(dot);
    // Folds A to Z only, so the result does not depend on the locale and the bytes of UTF-8
    // characters stay as they are.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c)
                   { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return extension;
}

// Greedy match that remembers just the latest star. For "aab" against "*ab", the star first covers
// nothing and 'a' matches, but the second 'a' is not 'b'; the star then takes one character,
// matching resumes at index 1, and "ab" fits. Comparison is case-sensitive.
bool Files::MatchesPattern(std::string_view name, std::string_view pattern)
{
    // Without this, the full stop would be required and a name such as "README" would not match.
    if (pattern == "*.*")
    {
        pattern = "*";
    }
    size_t n = 0;
    size_t p = 0;
    size_t starAt = std::string_view::npos;
    size_t resumeAt = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n]))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            starAt = p++;
            resumeAt = n;
        }
        else if (starAt != std::string_view::npos)
        {
            // Mismatch after a star: let the star cover one more character and retry the rest of
            // the pattern from there. Earlier stars need no second try, as the latest one can
            // absorb whatever they could.
            p = starAt + 1;
            n = ++resumeAt;
        }
        else
        {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, which match nothing
    // at all.
    while (p < pattern.size() && pattern[p] == '*')
    {
        ++p;
    }
    return p == pattern.size();
}

// ---- Listing ----

std::optional<std::vector<std::string>> Files::GetSpecifyFilesInFolder(
    const std::string& path, const std::optional<std::vector<std::string>>& extensions, bool exclude)
{
    if (path.empty())
    {
        return std::nullopt;
    }
    std::vector<std::string> files = FilesBelow(path);
    // With no extension list, exclude has no effect and all files are returned.
    if (!extensions)
    {
        return files;
    }
    std::erase_if(files,
                  [&](const std::string& file)
                  {
                      const std::string extension = GetFileExtension(file);
                      const bool listed =
                          std::find(extensions->begin(), extensions->end(), extension) != extensions->end();
                      // Erases on equality: with exclude false the unlisted files go, with exclude
                      // true the listed ones. The file's extension is already in lower case, so a
                      // list entry must be written like ".png"; "PNG" or ".PNG" never matches.
                      return listed == exclude;
                  });
    return files;
}

std::optional<std::vector<std::string>> Files::GetSpecifyFilesInFolder(const std::string& path,
                                                                       const std::string& pattern)
{
    if (path.empty())
    {
        return std::nullopt;
    }
    return ListBelow(path,
                     [&](const fs::directory_entry& entry)
                     {
                         std::error_code ec;
                         return entry.is_regular_file(ec) &&
                                MatchesPattern(entry.path().filename().string(), pattern);
                     });
}

std::vector<std::string> Files::GetAllFilesInFolder(const std::string& path)
{
    // Unlike the filtered listings, an empty path is not answered with null here; it fails as a
    // missing folder.
    return FilesBelow(path);
}

std::vector<std::string> Files::GetAllDirsInFolder(const std::string& path)
{
    return ListBelow(path,
                     [](const fs::directory_entry& entry)
                     {
                         std::error_code ec;
                         return entry.is_directory(ec);
                     });
}

// ---- Reading ----

bool Files::IsFile(const fs::path& path)
{
    std::error_code ec;
    // With the error_code form, a missing or unreachable path answers false instead of throwing.
    return fs::is_regular_file(path, ec);
}

bool Files::IsDirectory(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::vector<uint8_t> Files::ReadAllBytes(const fs::path& path)
{
    FileDescriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
    {
        ThrowIO("Cannot open", path, errno);
    }
    std::vector<uint8_t> content;
    struct stat info
    {
    };
    // The size is only a hint for reserving memory. Reading goes on until read returns 0, so a
    // file that grows meanwhile, or one that reports size 0 yet has content, is still read to its
    // end.
    if (::fstat(in.Get(), &info) == 0 && info.st_size > 0)
    {
        content.reserve(static_cast<size_t>(info.st_size));
    }
    uint8_t buffer[64 * 1024];
    for (;;)
    {
        const ssize_t n = ::read(in.Get(), buffer, sizeof buffer);
        if (n < 0)
        {
            // A signal interrupted the call before any byte arrived; nothing is lost by trying
            // again.
            if (errno == EINTR)
            {
                continue;
            }
            ThrowIO("Cannot read", path, errno);
        }
        if (n == 0)
        {
            return content;
        }
        content.insert(content.end(), buffer, buffer + n);
    }
}

std::string Files::ReadAllText(const fs::path& path)
{
    return TextOf(ReadAllBytes(path));
}

std::vector<std::string> Files::ReadAllLines(const fs::path& path)
{
    return LinesOf(ReadAllText(path));
}

// ---- Changing ----

void Files::CreateFolders(const fs::path& folder)
{
    // The parent path of a bare file name is empty, so callers can pass it on without a check of
    // their own.
    if (folder.empty())
    {
        return;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
    {
        ThrowIO("Cannot create the folder", folder, ec);
    }
}

void Files::DeleteEntry(const fs::path& path)
{
    std::error_code ec;
    // A missing path is not an error: remove returns false and leaves ec clear. A folder is
    // removed only when empty, which DeleteTree relies on for its last step.
    fs::remove(path, ec);
    if (ec)
    {
        ThrowIO("Cannot delete", path, ec);
    }
}

void Files::DeleteTree(const fs::path& folder)
{
    std::error_code ec;
    // Looks at the link itself rather than its target, so that a link to a folder is caught below
    // and its target's content is left alone.
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(status))
    {
        throw DirectoryNotFoundException("Could not find a part of the path " + Quoted(folder) + ".");
    }
    if (fs::is_symlink(status))
    {
        DeleteEntry(folder);
        return;
    }
    if (!fs::is_directory(status))
    {
        throw IOException("The directory name is invalid: " + Quoted(folder) + ".");
    }
    // Must come before the listing: reading the folder and removing its entries both need the
    // owner's rights on it.
    MakeOwnerWritable(folder, status);
    // Entries are collected before anything is deleted, since an iterator need not give reliable
    // results for a folder that changes under it.
    std::vector<fs::path> folders;
    std::vector<std::pair<fs::path, fs::file_status>> files;
    fs::directory_iterator it(folder, ec);
    if (ec)
    {
        ThrowIO("Cannot list", folder, ec);
    }
    for (; it != fs::directory_iterator(); it.increment(ec))
    {
        if (ec)
        {
            ThrowIO("Cannot list", folder, ec);
        }
        // A link to a folder is not a directory by this status, so it lands in files and is
        // unlinked, not entered.
        const fs::file_status entry = it->symlink_status(ec);
        if (ec)
        {
            ThrowIO("Cannot read", it->path(), ec);
        }
        if (fs::is_directory(entry))
        {
            folders.push_back(it->path());
        }
        else
        {
            files.emplace_back(it->path(), entry);
        }
    }
    // A failed increment makes the iterator equal to the end, so the loop is left and the error is
    // picked up here. Nothing has been deleted from this folder yet at this point.
    if (ec)
    {
        ThrowIO("Cannot list", folder, ec);
    }
    for (const auto& [file, fileStatus] : files)
    {
        MakeOwnerWritable(file, fileStatus);
        DeleteEntry(file);
    }
    for (const fs::path& sub : folders)
    {
        DeleteTree(sub);
    }
    // The folder is empty by now unless something was added meanwhile, in which case this fails
    // with an IOException. What was already deleted is not restored after a failure.
    DeleteEntry(folder);
}

void Files::WriteReplacing(const fs::path& target, std::span<const uint8_t> bytes,
                           const AtomicFileWriter& writer)
{
    writer.Write(target.string(), bytes);
}

void Files::CopyReplacing(const fs::path& source, const fs::path& target, const AtomicFileWriter& writer)
{
    // Opened before the writer is called, so an unreadable source fails before the target is
    // involved.
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
    {
        ThrowIO("Cannot open", source, errno);
    }
    writer.Write(target.string(),
                 [&](Stream& out)
                 {
                     std::vector<uint8_t> buffer(64 * 1024);
                     for (;;)
                     {
                         const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
                         if (n < 0)
                         {
                             if (errno == EINTR)
                             {
                                 continue;
                             }
                             ThrowIO("Cannot read", source, errno);
                         }
                         if (n == 0)
                         {
                             return;
                         }
                         // The cast cannot overflow: n is at most the buffer's 65536 bytes. A
                         // short read is fine, as only the n bytes received are passed on.
                         out.Write(buffer.data(), static_cast<int>(n));
                     }
                 });
}

void Files::Move(const fs::path& source, const fs::path& dest, const AtomicFileWriter& writer)
{
    struct stat from
    {
    };
    struct stat to
    {
    };
    if (::stat(source.c_str(), &from) != 0)
    {
        ThrowIO("Cannot read", source, errno);
    }
    // The destination's folder is examined, not dest itself, which need not exist yet; a rename
    // works only within one file system.
    if (::stat(dest.parent_path().c_str(), &to) != 0)
    {
        ThrowIO("Cannot move " + Quoted(source) + " to", dest, errno);
    }
    if (from.st_dev != to.st_dev)
    {
        CopyReplacing(source, dest, writer);
        // Reached only when the copy did not throw, so a failed copy leaves the source in place.
        DeleteEntry(source);
        return;
    }
    // Synced before the rename; otherwise a crash could leave the new name on content that never
    // reached the disk.
    writer.SyncFile(source.string());
    writer.MoveIntoPlace(source.string(), dest.string());
}

}  // namespace VEX::Kestrel::Core
