// AppFiles: the confinement to the app's folders and the never-throwing "Safe" forms, over
// Core::Files.
#include "kestrel/framework/core/engine/AppFiles.h"

#include <exception>
#include <system_error>
#include <utility>

#include "kestrel/engine/device/Application.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Files.h"
#include "kestrel/framework/core/SafePath.h"
#include "kestrel/framework/core/engine/Log.h"

namespace fs = std::filesystem;

namespace VEX::Kestrel::Engine
{

using Core::ArgumentException;
using Core::Files;

namespace
{

// Scripts' files are saved state: durable.
const Core::AtomicFileWriter& Writer()
{
    // Made on the first call and then shared by the writes, renames and copies below, so they all
    // run under the same durable policy.
    static const Core::AtomicFileWriter writer(Core::FileSyncPolicy::Durable);
    return writer;
}

// The folders scripts may change files in, with their symbolic links resolved.
std::vector<fs::path> WritableRoots()
{
    // Built anew on each call, so a folder path or link that changes while the app runs is seen by
    // the next check.
    std::vector<fs::path> roots;
    for (const std::string& root :
         {::Engine::Application::persistentDataPath(), ::Engine::Application::temporaryCachePath()})
    {
        std::error_code ec;
        if (root.empty())
        {
            continue;
        }
        // The roots must be resolved the same way as the paths Confined compares with them;
        // otherwise a data folder reached through a link would match nothing. weakly_canonical
        // also accepts a folder that does not exist yet.
        fs::path resolved = fs::weakly_canonical(fs::absolute(root), ec);
        // A root that cannot be resolved is left out, so paths below it are refused rather than
        // compared with a half-resolved name.
        if (!ec)
        {
            roots.push_back(std::move(resolved));
        }
    }
    return roots;
}

// op(), or fallback after logging format with the path and the error's message.
template <class R, class Op>
R Safely(const char* format, const std::string& path, R fallback, Op&& op)
{
    // R is the type of both the result and the fallback. Only exceptions derived from
    // std::exception are caught; the path fills {0} in format and the message fills {1}.
    try
    {
        return op();
    }
    catch (const std::exception& e)
    {
        Log::ErrorFormat(format, path, e.what());
        return fallback;
    }
}

// A view, not a copy: text must stay alive and unchanged until the write has returned.
std::span<const uint8_t> BytesOf(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The shared body of the three Safe writes. It throws on failure and relies on Safely to turn that
// into false; its constant true is the success value Safely passes on.
bool WriteConfined(const std::string& outFile, std::span<const uint8_t> bytes)
{
    // The write uses the path Confined returned, not outFile, so the path that was checked is the
    // one that changes.
    const fs::path target = AppFiles::Confined(outFile, "outFile");
    Files::CreateFolders(target.parent_path());
    Files::WriteReplacing(target, bytes, Writer());
    return true;
}

}  // namespace

// Makes the path absolute and normal, resolves the links of its parent folder, then compares the
// result with each writable root. Callers must go on with the returned path, since the argument
// may still hold "..", links or a relative start.
fs::path AppFiles::Confined(const std::string& path, const char* paramName)
{
    // System calls end a path at its first null character, so the path opened would be shorter
    // than the one checked here.
    if (path.find('\0') != std::string::npos)
    {
        throw ArgumentException("Null character in path.", paramName);
    }
    std::error_code ec;
    fs::path normal = fs::absolute(fs::path(path), ec).lexically_normal();
    if (ec)
    {
        throw ArgumentException("The path '" + path + "' cannot be resolved: " + ec.message() + ".",
                                paramName);
    }
    // A trailing separator leaves an empty file name: "/data/save/" becomes "/data/save", so the
    // last component is the folder's real name. A bare "/" has no relative part and stays as it
    // is.
    if (!normal.has_filename() && normal.has_relative_path())
    {
        normal = normal.parent_path();
    }
    // Only the parent is resolved. With "/data/link" pointing elsewhere, the result still ends in
    // "link", so a delete acts on the link and not on its target.
    fs::path resolved = fs::weakly_canonical(normal.parent_path(), ec) / normal.filename();
    if (ec)
    {
        throw ArgumentException("The path '" + path + "' cannot be resolved: " + ec.message() + ".",
                                paramName);
    }
    for (const fs::path& root : WritableRoots())
    {
        if (Core::SafePath::IsAtOrBelow(resolved, root))
        {
            // Returned with its last component unresolved, as the delete helpers need it.
            return resolved;
        }
        // The folder itself, also when it is reached through a link.
        if (fs::weakly_canonical(normal, ec) == root && !ec)
        {
            return root;
        }
    }
    throw ArgumentException("The path '" + path + "' is outside the app's data and cache folders.",
                            paramName);
}

// With the data folder "/g/Assets", the path "/g/Assets/a.png" gives "Assets" + "/a.png". The
// prefix test and the cut both use the formatted path, not the raw argument.
std::optional<std::string> AppFiles::FullPathToAssetPath(const std::string& full_path)
{
    const std::string path = Core::Files::FormatToEnginePath(full_path);
    const std::string dataPath = ::Engine::Application::dataPath();
    if (dataPath.empty() || !path.starts_with(dataPath))
    {
        return std::nullopt;
    }
    return std::string(AssetsFolderName) + path.substr(dataPath.size());
}

std::optional<std::string> AppFiles::AssetPath2FullPath(const std::string& assetPath)
{
    const std::string dataPath = ::Engine::Application::dataPath();
    // "/Assets": the folder's name and its separator.
    constexpr size_t kFolderPart = 7;
    // The slash is part of the test, so "Assets" alone gives null. The length test keeps the
    // subtraction below from wrapping around.
    if (!assetPath.starts_with("Assets/") || dataPath.size() < kFolderPart)
    {
        return std::nullopt;
    }
    // The cut goes by length: "/g/Assets" has 9 characters, 9 - 7 leaves "/g", and joining
    // "Assets/a.png" gives "/g/Assets/a.png".
    return (fs::path(dataPath.substr(0, dataPath.size() - kFolderPart)) / assetPath).string();
}

void AppFiles::CheckFileAndCreateDirWhenNeeded(const std::string& filePath)
{
    if (filePath.empty())
    {
        return;
    }
    // Not wrapped in Safely: a refused path or a failed creation reaches the caller as an
    // exception.
    Files::CreateFolders(Confined(filePath, "filePath").parent_path());
}

void AppFiles::CheckDirAndCreateWhenNeeded(const std::string& folderPath)
{
    if (folderPath.empty())
    {
        return;
    }
    Files::CreateFolders(Confined(folderPath, "folderPath"));
}

void AppFiles::DeleteDirectory(const std::string& dirPath)
{
    Files::DeleteTree(Confined(dirPath, "dirPath"));
}

bool AppFiles::SafeWriteAllBytes(const std::string& outFile, std::span<const uint8_t> outBytes)
{
    // The empty path is answered before Safely runs, so it gives false without a log entry.
    return !outFile.empty() && Safely("SafeWriteAllBytes failed! path = {0} with err = {1}", outFile, false,
                                      [&] { return WriteConfined(outFile, outBytes); });
}

bool AppFiles::SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines)
{
    return !outFile.empty() && Safely("SafeWriteAllLines failed! path = {0} with err = {1}", outFile, false,
                                      [&]
                                      {
                                          // The whole text is joined first, so the file is
                                          // replaced in a single write. {"a", "b"} becomes
                                          // "a\nb\n", and an empty list writes an empty file.
                                          std::string text;
                                          for (const std::string& line : outLines)
                                          {
                                              text += line;
                                              text += '\n';
                                          }
                                          return WriteConfined(outFile, BytesOf(text));
                                      });
}

bool AppFiles::SafeWriteAllText(const std::string& outFile, const std::string& text)
{
    return !outFile.empty() && Safely("SafeWriteAllText failed! path = {0} with err = {1}", outFile, false,
                                      [&] { return WriteConfined(outFile, BytesOf(text)); });
}

std::optional<std::vector<uint8_t>> AppFiles::SafeReadAllBytes(const std::string& inFile)
{
    // Reads are not confined: inFile is used as given and may lie outside the writable folders.
    if (inFile.empty() || !Files::IsFile(inFile))
    {
        return std::nullopt;
    }
    // The result type is spelled out because std::nullopt alone would make R std::nullopt_t.
    return Safely<std::optional<std::vector<uint8_t>>>("SafeReadAllBytes failed! path = {0} with err = {1}",
                                                       inFile, std::nullopt,
                                                       [&] { return Files::ReadAllBytes(inFile); });
}

std::optional<std::vector<std::string>> AppFiles::SafeReadAllLines(const std::string& inFile)
{
    if (inFile.empty() || !Files::IsFile(inFile))
    {
        return std::nullopt;
    }
    return Safely<std::optional<std::vector<std::string>>>(
        "SafeReadAllLines failed! path = {0} with err = {1}", inFile, std::nullopt,
        [&] { return Files::ReadAllLines(inFile); });
}

std::optional<std::string> AppFiles::SafeReadAllText(const std::string& inFile)
{
    if (inFile.empty() || !Files::IsFile(inFile))
    {
        return std::nullopt;
    }
    return Safely<std::optional<std::string>>("SafeReadAllText failed! path = {0} with err = {1}", inFile,
                                              std::nullopt, [&] { return Files::ReadAllText(inFile); });
}

bool AppFiles::SafeClearDir(const std::string& folderPath)
{
    return !folderPath.empty() && Safely("SafeClearDir failed! path = {0} with err = {1}", folderPath, false,
                                         [&]
                                         {
                                             const fs::path folder = Confined(folderPath, "folderPath");
                                             // Clearing means deleting the folder and making it
                                             // again. If either step throws, the result is false
                                             // and the old contents may already be partly or
                                             // wholly gone.
                                             if (Files::IsDirectory(folder))
                                             {
                                                 Files::DeleteTree(folder);
                                             }
                                             Files::CreateFolders(folder);
                                             return true;
                                         });
}

bool AppFiles::SafeDeleteDir(const std::string& folderPath)
{
    // An empty path counts as nothing to delete and gives true, whereas SafeClearDir answers false
    // for it.
    return folderPath.empty() || Safely("SafeDeleteDir failed! path = {0} with err: {1}", folderPath, false,
                                        [&]
                                        {
                                            const fs::path folder = Confined(folderPath, "folderPath");
                                            if (Files::IsDirectory(folder))
                                            {
                                                Files::DeleteTree(folder);
                                            }
                                            return true;
                                        });
}

bool AppFiles::SafeDeleteFile(const std::string& filePath)
{
    return filePath.empty() || Safely("SafeDeleteFile failed! path = {0} with err: {1}", filePath, false,
                                      [&]
                                      {
                                          const fs::path file = Confined(filePath, "filePath");
                                          // Anything that is not a file, such as a folder, is left
                                          // in place and the answer is still true.
                                          if (Files::IsFile(file))
                                          {
                                              Files::DeleteEntry(file);
                                          }
                                          return true;
                                      });
}

bool AppFiles::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName)
{
    if (sourceFileName.empty())
    {
        return false;
    }
    return Safely("SafeRenameFile failed! path = {0} with err: {1}", sourceFileName, false,
                  [&]
                  {
                      // A move changes both places, so both paths are confined. This comes before
                      // the source test: a path outside the folders is logged, while a missing
                      // source gives false silently.
                      const fs::path source = Confined(sourceFileName, "sourceFileName");
                      const fs::path dest = Confined(destFileName, "destFileName");
                      if (!Files::IsFile(source))
                      {
                          return false;
                      }
                      Files::Move(source, dest, Writer());
                      return true;
                  });
}

bool AppFiles::SafeCopyFile(const std::string& fromFile, const std::string& toFile)
{
    if (fromFile.empty())
    {
        return false;
    }
    // Written out instead of using Safely, because the message names two paths and Safely passes
    // on just one.
    try
    {
        // Only the destination is confined; the source is merely read and may lie anywhere, so a
        // file from outside can be copied in.
        const fs::path dest = Confined(toFile, "toFile");
        if (!Files::IsFile(fromFile))
        {
            return false;
        }
        // The folder must exist before the copy, which builds its temporary file next to the
        // destination.
        Files::CreateFolders(dest.parent_path());
        Files::CopyReplacing(fromFile, dest, Writer());
        return true;
    }
    catch (const std::exception& e)
    {
        Log::ErrorFormat("SafeCopyFile failed! formFile = {0}, toFile = {1}, with err = {2}", fromFile,
                         toFile, e.what());
        return false;
    }
}

}  // namespace VEX::Kestrel::Engine
