// Files: file and folder operations for paths that come from scripts, and path text helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VEX::Kestrel::Core
{

class AtomicFileWriter;

// Failures are IOException naming the path (DirectoryNotFoundException for a missing folder).
// Symbolic links are never followed when something is deleted. AppFiles (the engine side) keeps
// the changing operations of scripts inside the app's own folders.
class Files
{
public:
    Files() = delete;

    // ---- Path text ----

    // Every backslash replaced by "/".
    static std::string FormatToEnginePath(const std::string& path);
    // Every "/" replaced by a backslash.
    static std::string FormatToSysFilePath(const std::string& path);
    // The extension with its full stop, in lower case (".png"); "" when there is none.
    static std::string GetFileExtension(const std::string& path);
    // "*" any run of characters, "?" one character; "*.*" matches every name.
    static bool MatchesPattern(std::string_view name, std::string_view pattern);

    // ---- Listing (sorted, at all levels; links to folders listed, not entered) ----

    // Files below the folder; with extensions, only those whose lower-cased extension is listed
    // (or, with exclude, is not). Null for an empty path.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        const std::string& path, const std::optional<std::vector<std::string>>& extensions, bool exclude);
    // Files below the folder whose name matches pattern. Null for an empty path.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(const std::string& path,
                                                                           const std::string& pattern);
    static std::vector<std::string> GetAllFilesInFolder(const std::string& path);
    static std::vector<std::string> GetAllDirsInFolder(const std::string& path);

    // ---- Reading ----

    // File.Exists: a regular file, following links.
    static bool IsFile(const std::filesystem::path& path);
    static bool IsDirectory(const std::filesystem::path& path);
    static std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& path);
    // UTF-8 text without its byte-order mark.
    static std::string ReadAllText(const std::filesystem::path& path);
    // Lines ended by "\r\n", "\n" or "\r"; a final line break ends the last line.
    static std::vector<std::string> ReadAllLines(const std::filesystem::path& path);

    // ---- Changing ----

    // Makes the folder and those above it when missing; nothing for an empty path.
    static void CreateFolders(const std::filesystem::path& folder);
    // Deletes one file or link.
    static void DeleteEntry(const std::filesystem::path& path);
    // Files first (read-only ones made writable), then sub-folders, then the folder. A link (to a
    // file or a folder) is an entry that is removed itself, never followed.
    static void DeleteTree(const std::filesystem::path& folder);
    // target replaced through writer by bytes / by a copy of source's content.
    static void WriteReplacing(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                               const AtomicFileWriter& writer);
    static void CopyReplacing(const std::filesystem::path& source, const std::filesystem::path& target,
                              const AtomicFileWriter& writer);
    // Renamed over dest when both are on one file system (source synced first, as writer's policy
    // says), else copied through writer and the source deleted once the copy is in place.
    static void Move(const std::filesystem::path& source, const std::filesystem::path& dest,
                     const AtomicFileWriter& writer);
};

}  // namespace VEX::Kestrel::Core
