// SourceFolder: path checks against the canonical root, bounded reads.
#include "pack/SourceFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <rapidjson/error/en.h>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SafePath.h"

namespace Pack
{

namespace fs = std::filesystem;
using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::IOException;

// Reads the deployment source through one gate: Resolve turns a relative path into a canonical one
// below m_Root, and the other path methods call it before they open or list anything. The readers
// build on each other, ReadJson on ReadText on ReadBytes, so the checks and the size limit of the
// lowest one hold for all three. m_Root is set here once and must be canonical, because Resolve
// compares canonical paths with it.
SourceFolder::SourceFolder(const fs::path& root)
{
    std::error_code error;
    m_Root = fs::canonical(root, error);
    if (error || !fs::is_directory(m_Root, error))
    {
        throw IOException("The deployment source folder does not exist: " + root.string());
    }
}

fs::path SourceFolder::Resolve(const std::string& relative, const std::string& what) const
{
    // The text is checked before the file system is asked, so a malformed path gives the same
    // error whether or not it exists.
    if (!VEX::Kestrel::Core::SafePath::IsRelative(relative))
    {
        throw FormatException(what + ": '" + relative +
                              "' is not a relative path inside the source folder (no leading '/', no '..', "
                              "no backslash, no empty segment).");
    }
    const fs::path joined = m_Root / relative;
    std::error_code error;
    // canonical follows every link and needs the path to exist, so a missing file ends here as an
    // IOException.
    const fs::path real = fs::canonical(joined, error);
    if (error)
    {
        throw IOException(what + ": '" + relative + "' does not exist in the source folder.");
    }
    // The text check cannot see links: if "a" links to /other, "a/b.lua" passes it but resolves to
    // /other/b.lua, which is refused here.
    if (!VEX::Kestrel::Core::SafePath::IsAtOrBelow(real, m_Root))
    {
        throw FormatException(what + ": '" + relative + "' leads out of the source folder.");
    }
    return real;
}

bool SourceFolder::IsFolder(const std::string& relative, const std::string& what) const
{
    std::error_code error;
    // A path that exists but is a file gives false; a bad or missing path throws from Resolve
    // instead.
    return fs::is_directory(Resolve(relative, what), error);
}

std::vector<uint8_t> SourceFolder::ReadBytes(const std::string& relative, const std::string& what) const
{
    const fs::path path = Resolve(relative, what);
    std::error_code error;
    if (!fs::is_regular_file(path, error))
    {
        throw IOException(what + ": '" + relative + "' is not a file.");
    }
    const auto size = fs::file_size(path, error);
    if (error)
    {
        throw IOException(what + ": cannot read '" + relative + "'.");
    }
    // Tested before the buffer is allocated. The limit itself is allowed: 256u << 20 is 268435456
    // bytes, and one byte more is refused.
    if (size > kMaxFileBytes)
    {
        throw FormatException(what + ": '" + relative + "' is larger than the pipeline takes.");
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Also catches a file that could not be opened and one that shrank after its size was taken.
    // An empty file passes, since reading zero bytes succeeds, and gives an empty vector.
    if (!file || file.gcount() != static_cast<std::streamsize>(bytes.size()))
    {
        throw IOException(what + ": cannot read '" + relative + "'.");
    }
    return bytes;
}

std::string SourceFolder::ReadText(const std::string& relative, const std::string& what) const
{
    const std::vector<uint8_t> bytes = ReadBytes(relative, what);
    return std::string(bytes.begin(), bytes.end());
}

void SourceFolder::ReadJson(rapidjson::Document& document, const std::string& relative,
                            const std::string& what) const
{
    // The local text may end with this call: Parse, unlike ParseInsitu, copies the strings into
    // the document.
    const std::string text = ReadText(relative, what);
    if (text.size() > kMaxJsonBytes)
    {
        throw FormatException(what + ": '" + relative + "' is too large for a JSON source.");
    }
    // Strings must be UTF-8: they become proto3 strings and JSON resources.
    document.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(),
                                                                                           text.size());
    if (document.HasParseError())
    {
        throw FormatException(what + ": '" + relative + "' is not valid JSON (offset " +
                              std::to_string(document.GetErrorOffset()) +
                              "): " + rapidjson::GetParseError_En(document.GetParseError()));
    }
}

std::vector<std::string> SourceFolder::ListFiles(const std::string& folder, const std::string& what) const
{
    const fs::path base = Resolve(folder, what);
    std::error_code error;
    if (!fs::is_directory(base, error))
    {
        throw IOException(what + ": '" + folder + "' is not a folder.");
    }
    std::vector<std::string> files;
    // Links to folders are not followed by default, so their contents are not listed.
    fs::recursive_directory_iterator it(base, error);
    if (error)
    {
        throw IOException(what + ": cannot list '" + folder + "'.");
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(error))
    {
        if (error)
        {
            throw IOException(what + ": cannot list '" + folder + "'.");
        }
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.')
        {
            if (it->is_directory(error))
            {
                // Without this the iterator would still enter the hidden folder and list files
                // whose own names have no leading dot.
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_regular_file(error))
        {
            // With base /src/lua, the file /src/lua/Common/Main.lua becomes "Common/Main.lua",
            // with '/' on every platform. To read it through this class, the caller has to put the
            // folder back in front.
            const std::string relative = it->path().lexically_relative(base).generic_string();
            // Checked like any other source path, so a link out of the folder is refused.
            Resolve(folder + "/" + relative, what);
            files.push_back(relative);
        }
    }
    // Directory order is unspecified, so sorting keeps the result the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace Pack
