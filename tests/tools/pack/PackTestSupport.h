// PackTestSupport: a small deployment source written by the tests, and readers for what the
// pipeline writes, built on the system's own readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kestrel/framework/asset/AssetIndexBase.h"
#include "pack/Packer.h"
#include "support/TempDir.h"

namespace PackTest
{

// A request with the options the test names.
Pack::PackRequest Request(std::filesystem::path source, std::filesystem::path app,
                          std::filesystem::path server, std::vector<std::string> serverUrls = {},
                          std::string gameServerHost = {}, int gameServerPort = 0);

// The bytes of a file; fails the test (throws) when it is missing.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);

// A gzip-compressed index file read into index with the asset module's unpacker and reader.
void ReadIndex(const std::filesystem::path& path, VEX::Kestrel::Core::Asset::AssetIndexBase& index);

// Every file under a folder, relative to it, with its bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Snapshot(const std::filesystem::path& folder);

// Names in a folder (one level), hidden ones included.
std::vector<std::string> Entries(const std::filesystem::path& folder);

// A minimal source: two bundles in two groups, one script, one table, one built-in resource.
// Tests change its files before packing to make it bad in one way.
class MiniSource
{
public:
    MiniSource();

    const KestrelTest::TempDir& Dir() const { return m_Dir; }
    std::filesystem::path Source() const { return m_Dir / "source"; }
    std::filesystem::path App() const { return m_Dir / "out/app"; }
    std::filesystem::path Server() const { return m_Dir / "out/server"; }

    // Writes a file of the source (relative to it).
    void Write(const std::string& relative, const std::string& text) const;
    // Replaces the first occurrence of from in a source file; fails when it is not there.
    void Edit(const std::string& relative, const std::string& from, const std::string& to) const;

    static const char* kManifest;

private:
    KestrelTest::TempDir m_Dir{"kestrel-pack"};
};

}  // namespace PackTest
