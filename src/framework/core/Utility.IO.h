// Utility::IO: removing the empty folders below a directory.
#pragma once

#include <filesystem>
#include <string>

namespace VEX::Kestrel::Core::Utility
{

class IO
{
public:
    // Removes every folder below directory that holds no file anywhere beneath it, deepest first;
    // the directory itself stays. Symbolic links are never followed: a link counts as an entry
    // that keeps its folder. A missing directory fails with DirectoryNotFoundException
    // "Directory doesn't exist at path '{full path}'."; a file-system error with IOException, the
    // folders already removed staying removed.
    static void DeleteEmptyFolders(const std::filesystem::path& startingDirectoryPath);

    // Forces a file's or a folder's content to disk (open read-only, fsync, close); a folder's sync
    // is what makes a rename into it durable. Fails with IOException.
    static void SyncToDisk(const std::string& path);
};

}  // namespace VEX::Kestrel::Core::Utility
