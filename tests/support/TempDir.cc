// TempDir: mkdtemp for the folder, std::filesystem to fill and remove it.
#include "support/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace KestrelTest
{

// Creates a uniquely named folder, resolves relative names against it for reading and writing, and
// deletes the tree on destruction. mkdtemp replaces the six X characters inside pattern itself, so
// the string stored in m_Path is the real folder name. PatternBytes is independent of the folder
// and produces repeatable test data.
TempDir::TempDir(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
    {
        throw std::runtime_error("TempDir: mkdtemp failed for " + pattern);
    }
    m_Path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_Path, ec);
}

std::string TempDir::operator/(const std::string& relative) const
{
    return (std::filesystem::path(m_Path) / relative).string();
}

void TempDir::Write(const std::string& relative, std::span<const uint8_t> bytes) const
{
    std::filesystem::path path = std::filesystem::path(m_Path) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This also catches a failed open, because writing to a stream that did not open leaves it
    // failed.
    if (!out)
    {
        throw std::runtime_error("TempDir: cannot write " + path.string());
    }
}

void TempDir::Write(const std::string& relative, const std::string& text) const
{
    Write(relative, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> TempDir::Read(const std::string& relative) const
{
    std::ifstream in(std::filesystem::path(m_Path) / relative, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("TempDir: cannot read " + relative);
    }
    // Stream buffer iterators copy raw bytes without skipping whitespace; an empty file gives an
    // empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(const std::string& relative) const
{
    return std::filesystem::exists(std::filesystem::path(m_Path) / relative);
}

std::vector<uint8_t> PatternBytes(size_t n, uint32_t seed)
{
    std::vector<uint8_t> bytes(n);
    // The arithmetic wraps at 32 bits. Adding 1 lets seed 0 start from state 1, since the shifts
    // below would keep a zero state at zero. From state 1 the first round gives 0x42021, so the
    // first byte is 0x21.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<uint8_t>(x);
    }
    return bytes;
}

}  // namespace KestrelTest
