// StagedFolder: staging beside the target, so the final renames stay within one file system.
#include "pack/StagedFolder.h"

#include <openssl/rand.h>

#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"

namespace Pack
{

namespace fs = std::filesystem;
using VEX::Kestrel::Core::IOException;

namespace
{

// Builds an output folder under a hidden random name beside its target and swaps it in at the end.
// The constructor makes the staging folder, Write fills it and records each path, and CommitAll
// exchanges a group of folders by renames. m_Old and m_Committed record how far each folder has
// come, which is what the rollback and the destructor act on. Writes belong before CommitAll,
// because afterwards the staging path no longer exists.
std::string RandomSuffix()
{
    uint8_t bytes[6];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
    {
        throw IOException("The secure random generator failed.");
    }
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes)
    {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

fs::path Sibling(const fs::path& target, const std::string& what)
{
    // Appended rather than "." + text: GCC 12 at -O3 warns falsely (-Wrestrict) on that insert.
    std::string name = ".";
    // For target /out/app and what "staging", the result is /out/.app.staging- followed by 12 hex
    // digits.
    name += target.filename().string();
    name += '.';
    name += what;
    name += '-';
    name += RandomSuffix();
    return target.parent_path() / name;
}

}  // namespace

StagedFolder::StagedFolder(fs::path target) : m_Target(fs::absolute(std::move(target)).lexically_normal())
{
    // A trailing slash leaves an empty filename: "/out/app/" becomes "/out/app" here. Otherwise
    // the sibling would be created inside the target instead of beside it.
    if (m_Target.filename().empty())
    {
        m_Target = m_Target.parent_path();
    }
    std::error_code error;
    fs::create_directories(m_Target.parent_path(), error);
    m_Staging = Sibling(m_Target, "staging");
    // A false result without an error means the name already exists; that counts as failure too,
    // so a folder made by someone else is not used. A parent that could not be created also shows
    // up here.
    if (!fs::create_directory(m_Staging, error) || error)
    {
        throw IOException("Cannot create the folder '" + m_Staging.string() + "'.");
    }
}

StagedFolder::~StagedFolder()
{
    // After a commit the folder lives at the target, so there is nothing to clean up. After a
    // rollback the flag is false again and the returned staging folder is deleted.
    if (!m_Committed)
    {
        // The error_code overload is used because an exception must not leave a destructor.
        std::error_code ignored;
        fs::remove_all(m_Staging, ignored);
    }
}

void StagedFolder::Write(const std::string& relative, std::span<const uint8_t> bytes)
{
    if (!m_Files.insert(relative).second)
    {
        throw IOException("Two entries of the deployment are written to '" + relative + "' in '" +
                          m_Target.string() + "'.");
    }
    const fs::path path = m_Staging / relative;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // Build outputs can always be made again: not synced.
    VEX::Kestrel::Core::AtomicFileWriter(VEX::Kestrel::Core::FileSyncPolicy::Cache)
        .Write(path.string(), bytes);
    m_Bytes += bytes.size();
}

void StagedFolder::Write(const std::string& relative, const std::string& text)
{
    Write(relative, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void StagedFolder::CheckReplaceable() const
{
    std::error_code error;
    // The status of a link itself is taken, so a target that is a link to a folder is refused as
    // not being a folder.
    const fs::file_status status = fs::symlink_status(m_Target, error);
    if (!fs::exists(status))
    {
        return;
    }
    if (!fs::is_directory(status))
    {
        throw IOException("The output '" + m_Target.string() + "' exists and is not a folder.");
    }
    if (fs::is_empty(m_Target, error) || fs::exists(m_Target / kMarkerFileName, error))
    {
        return;
    }
    throw IOException("The output folder '" + m_Target.string() +
                      "' holds files that kestrel-pack did not write; give an empty or new folder.");
}

void StagedFolder::CommitAll(std::initializer_list<StagedFolder*> folders)
{
    for (StagedFolder* folder : folders)
    {
        // All targets are checked and all markers written before the first rename, so a refusal
        // here leaves the targets untouched. The marker goes through Write and therefore counts in
        // Files and Bytes.
        folder->CheckReplaceable();
        folder->Write(kMarkerFileName, std::string("written by kestrel-pack; replaced by the next run\n"));
    }
    std::error_code error;
    // Undoes the moves made so far, newest first, and reports the step that failed.
    auto rollBack = [&](const std::string& message)
    {
        for (auto it = std::rbegin(folders); it != std::rend(folders); ++it)
        {
            StagedFolder& folder = **it;
            std::error_code ignored;
            // The new folder has to leave the target path before the old one can return to it, so
            // this step comes first.
            if (folder.m_Committed)
            {
                fs::rename(folder.m_Target, folder.m_Staging, ignored);
                folder.m_Committed = false;
            }
            if (!folder.m_Old.empty())
            {
                fs::rename(folder.m_Old, folder.m_Target, ignored);
                folder.m_Old.clear();
            }
        }
        throw IOException(message);
    };
    // Every old target is moved aside before any new folder is put in place.
    for (StagedFolder* folder : folders)
    {
        if (fs::exists(fs::symlink_status(folder->m_Target, error)))
        {
            const fs::path old = Sibling(folder->m_Target, "old");
            fs::rename(folder->m_Target, old, error);
            if (error)
            {
                rollBack("Cannot move the old output '" + folder->m_Target.string() + "' aside.");
            }
            // Set only after the rename succeeded, so a rollback restores just the folders that
            // were really moved.
            folder->m_Old = old;
        }
    }
    for (StagedFolder* folder : folders)
    {
        fs::rename(folder->m_Staging, folder->m_Target, error);
        if (error)
        {
            rollBack("Cannot put the output in place at '" + folder->m_Target.string() + "'.");
        }
        folder->m_Committed = true;
    }
    // Old folders are deleted only once every new one is in place, since no rollback is possible
    // afterwards. A failed deletion does not undo the commit.
    for (StagedFolder* folder : folders)
    {
        if (!folder->m_Old.empty())
        {
            fs::remove_all(folder->m_Old, error);
            folder->m_Old.clear();
        }
    }
}

}  // namespace Pack
