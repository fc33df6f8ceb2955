// TempDir: a fresh folder under the system's temp folder, removed with everything in it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace KestrelTest
{

// Made on construction, deleted on destruction. Paths given to its helpers are relative to it.
class TempDir
{
public:
    explicit TempDir(const std::string& prefix = "kestrel");
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_Path; }
    // Path() joined with relative.
    std::string operator/(const std::string& relative) const;

    // Writes bytes to relative, making its folders.
    void Write(const std::string& relative, std::span<const uint8_t> bytes) const;
    void Write(const std::string& relative, const std::string& text) const;
    std::vector<uint8_t> Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

private:
    std::string m_Path;
};

// n bytes that differ from block to block (so a misplaced range shows), made from seed.
std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed = 1);

}  // namespace KestrelTest
