// AppFiles: the file helpers scripts use, kept inside the app's persistent-data and
// temporary-cache folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VEX::Kestrel::Engine
{

// The helpers that change files or folders act only below Application::persistentDataPath() and
// Application::temporaryCachePath(): any other path fails with an ArgumentException (the "Safe"
// ones log it and return false) before anything is touched. Writes, copies and renames are
// durable (the AtomicFileWriter's durable policy): these files are the game's saved state.
// Main thread only.
class AppFiles
{
public:
    AppFiles() = delete;

    static constexpr const char* AssetsFolderName = "Assets";

    // "Assets" + the rest of the path after the app's data folder; null for a path outside it.
    static std::optional<std::string> FullPathToAssetPath(const std::string& full_path);
    // The data folder's parent joined with an "Assets/..." path; null for any other path.
    static std::optional<std::string> AssetPath2FullPath(const std::string& assetPath);

    // The path a changing helper may act on: absolute and normal, with the links above its last
    // component resolved (the last one is never followed, so a link is changed as a link).
    // ArgumentException for paramName when it is not at or below either folder.
    static std::filesystem::path Confined(const std::string& path, const char* paramName);

    // Create the file's folder / the folder when missing; nothing for an empty path.
    static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
    static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);
    // Deletes the folder tree; symbolic links inside are removed, never followed. Throws on failure.
    static void DeleteDirectory(const std::string& dirPath);

    // The "Safe" operations never throw: a failure is logged at error level and answered false or
    // null. Writes, copies and renames go through a temporary file next to the destination, so the
    // destination is replaced only by a complete file.
    static bool SafeWriteAllBytes(const std::string& outFile, std::span<const uint8_t> outBytes);
    // Lines each ended by "\n".
    static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
    static bool SafeWriteAllText(const std::string& outFile, const std::string& text);
    // Null for an empty path or a missing file (not logged), or when reading fails (logged).
    static std::optional<std::vector<uint8_t>> SafeReadAllBytes(const std::string& inFile);
    static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
    static std::optional<std::string> SafeReadAllText(const std::string& inFile);
    // Empties the folder (made when missing); false for an empty path.
    static bool SafeClearDir(const std::string& folderPath);
    // True also when there was nothing to delete.
    static bool SafeDeleteDir(const std::string& folderPath);
    static bool SafeDeleteFile(const std::string& filePath);
    // False for an empty or missing source; the destination is replaced only once the move is done.
    static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
    // False for an empty or missing source; the destination's folder is made when missing.
    static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);
};

}  // namespace VEX::Kestrel::Engine
