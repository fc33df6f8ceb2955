// AssetInfo: one asset: the path the game asks for, the resource that holds it, its dependencies.
#pragma once

#include <string>

#include "kestrel/framework/asset/IBinarySerializable.h"
#include "kestrel/framework/asset/PathSet.h"

namespace VEX::Kestrel::Core::Asset
{

// What the loader needs to find an asset and the assets to load before it.
class AssetInfo : public IBinarySerializable
{
public:
    const std::string& Path() const { return m_Path; }
    void SetPath(std::string path) { m_Path = std::move(path); }
    // The resource (asset bundle) that holds the asset.
    const std::string& ResourcePath() const { return m_ResourcePath; }
    void SetResourcePath(std::string resourcePath) { m_ResourcePath = std::move(resourcePath); }
    PathSet& DependencyAssetPaths() { return m_DependencyAssetPaths; }
    const PathSet& DependencyAssetPaths() const { return m_DependencyAssetPaths; }

    // Path, ResourcePath, then the dependency paths as a count and strings.
    void ToBinary(BinaryWriter& writer) const override;
    // Every path must be a safe relative path (FormatException otherwise).
    void FromBinary(BinaryReader& reader) override;

private:
    std::string m_Path;
    std::string m_ResourcePath;
    PathSet m_DependencyAssetPaths;
};

}  // namespace VEX::Kestrel::Core::Asset
