// SourceFolder: the deployment source folder, read through paths that are checked to stay inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace Pack
{

// Every path the source names passes SafePath::IsRelative ("a/b.lua") and no link leads out of the
// folder. Failures are FormatException
// (a bad path or bad JSON) and IOException (a file that cannot be read), each naming the file.
class SourceFolder
{
public:
    static constexpr size_t kMaxFileBytes = 256u << 20;
    static constexpr size_t kMaxJsonBytes = 16u << 20;

    // root must be a folder (IOException otherwise).
    explicit SourceFolder(const std::filesystem::path& root);

    const std::filesystem::path& Root() const { return m_Root; }

    // The checked file or folder of a relative path; `what` names the path's origin in messages.
    std::filesystem::path Resolve(const std::string& relative, const std::string& what) const;
    bool IsFolder(const std::string& relative, const std::string& what) const;
    std::vector<uint8_t> ReadBytes(const std::string& relative, const std::string& what) const;
    std::string ReadText(const std::string& relative, const std::string& what) const;
    // Parses the file as JSON (iterative parser, size limit).
    void ReadJson(rapidjson::Document& document, const std::string& relative, const std::string& what) const;
    // The regular files under a folder, as paths relative to that folder ("Common/Main.lua"),
    // sorted; hidden entries (a name starting with ".") are skipped.
    std::vector<std::string> ListFiles(const std::string& folder, const std::string& what) const;

private:
    std::filesystem::path m_Root;  // canonical
};

}  // namespace Pack
