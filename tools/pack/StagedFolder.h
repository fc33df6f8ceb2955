// StagedFolder: an output folder written in full beside its target, then put in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <span>
#include <string>

namespace Pack
{

// The pipeline writes into a hidden sibling of the target; CommitAll moves the old targets aside,
// renames the staged folders into their places and deletes the old ones, undoing what it did when
// a step fails, so a failed run leaves every target as it was and no reader ever sees a
// half-written folder. A target that exists is replaced only
// when it is empty or holds the marker file an earlier run left, so a mistyped output path never
// deletes anything else. Unless committed, the staged folder is deleted on destruction.
// Failures are IOException naming the path.
class StagedFolder
{
public:
    static constexpr const char* kMarkerFileName = ".kestrel-pack";

    explicit StagedFolder(std::filesystem::path target);
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    const std::filesystem::path& Target() const { return m_Target; }
    const std::filesystem::path& Staging() const { return m_Staging; }

    // Writes a file at a relative path, making its folders. Writing one path twice fails, so two
    // entries of a deployment can never overwrite each other.
    void Write(const std::string& relative, std::span<const uint8_t> bytes);
    void Write(const std::string& relative, const std::string& text);
    // Files written so far, relative to the folder, and their total size.
    const std::set<std::string>& Files() const { return m_Files; }
    uint64_t Bytes() const { return m_Bytes; }

    // Fails before touching anything when the target may not be replaced.
    void CheckReplaceable() const;
    // Puts all the staged folders in place, or none of them.
    static void CommitAll(std::initializer_list<StagedFolder*> folders);

private:
    std::filesystem::path m_Target;
    std::filesystem::path m_Staging;
    std::filesystem::path m_Old;  // the earlier target while CommitAll runs
    std::set<std::string> m_Files;
    uint64_t m_Bytes = 0;
    bool m_Committed = false;
};

}  // namespace Pack
