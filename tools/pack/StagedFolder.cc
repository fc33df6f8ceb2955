// StagedFolder: staging beside the target, so the final renames stay within one file system.
#include "pack/StagedFolder.h"

#include <openssl/rand.h>

#include <cstdio>
#include <fstream>

#include "framework/core/Exceptions.h"

namespace Pack
{

namespace fs = std::filesystem;
using VEX::Kestrel::Core::IOException;

namespace
{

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
    return target.parent_path() / ("." + target.filename().string() + "." + what + "-" + RandomSuffix());
}

}  // namespace

StagedFolder::StagedFolder(fs::path target) : m_Target(fs::absolute(std::move(target)).lexically_normal())
{
    if (m_Target.filename().empty())
    {
        m_Target = m_Target.parent_path();
    }
    std::error_code error;
    fs::create_directories(m_Target.parent_path(), error);
    m_Staging = Sibling(m_Target, "staging");
    if (!fs::create_directory(m_Staging, error) || error)
    {
        throw IOException("Cannot create the folder '" + m_Staging.string() + "'.");
    }
}

StagedFolder::~StagedFolder()
{
    if (!m_Committed)
    {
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
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.flush();
    if (!file)
    {
        throw IOException("Cannot write '" + path.string() + "'.");
    }
    m_Bytes += bytes.size();
}

void StagedFolder::Write(const std::string& relative, const std::string& text)
{
    Write(relative, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void StagedFolder::CheckReplaceable() const
{
    std::error_code error;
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

void StagedFolder::Commit()
{
    CheckReplaceable();
    Write(kMarkerFileName, std::string("written by kestrel-pack; replaced by the next run\n"));
    std::error_code error;
    fs::path old;
    if (fs::exists(fs::symlink_status(m_Target, error)))
    {
        old = Sibling(m_Target, "old");
        fs::rename(m_Target, old, error);
        if (error)
        {
            throw IOException("Cannot move the old output '" + m_Target.string() + "' aside.");
        }
    }
    fs::rename(m_Staging, m_Target, error);
    if (error)
    {
        if (!old.empty())
        {
            std::error_code ignored;
            fs::rename(old, m_Target, ignored);
        }
        throw IOException("Cannot put the output in place at '" + m_Target.string() + "'.");
    }
    m_Committed = true;
    if (!old.empty())
    {
        fs::remove_all(old, error);
    }
}

}  // namespace Pack
