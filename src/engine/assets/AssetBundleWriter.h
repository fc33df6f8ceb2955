// AssetBundleWriter: builds an asset-bundle container (layout in AssetBundleFormat.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kestrel/engine/assets/AssetBundleFormat.h"

namespace Engine
{

// Collects named assets and writes them as one container, for the content pipeline and tests.
// Names are checked as the reader checks them; a bad name throws EngineException.
class AssetBundleWriter
{
public:
    void Add(std::string name, AssetType type, std::vector<uint8_t> data);
    void AddText(std::string name, const std::string& text);

    // The container bytes.
    std::vector<uint8_t> Build() const;
    // Writes prefix then the container to path (its folder must exist) in one step, without syncing
    // (AtomicFileWriter's cache policy). Throws EngineException when the file cannot be written.
    void WriteFile(const std::string& path, std::span<const uint8_t> prefix = {}) const;

private:
    struct Item
    {
        std::string name;
        AssetType type;
        std::vector<uint8_t> data;
    };
    std::vector<Item> m_Items;
};

}  // namespace Engine
