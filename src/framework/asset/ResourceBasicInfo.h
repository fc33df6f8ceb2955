// ResourceBasicInfo: one resource's group and the resources that depend on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kestrel/framework/asset/IBinarySerializable.h"
#include "kestrel/framework/asset/PathSet.h"

namespace VEX::Kestrel::Core::Asset
{

// The file stores the reverse edges (who depends on this resource); the forward edges are filled
// by the update check from all resources' reverse edges and followed by the loader.
class ResourceBasicInfo : public IBinarySerializable
{
public:
    std::string Path;
    // The resource group the resource is downloaded with.
    int32_t GroupId = 0;

    // The resources that depend on this one.
    PathSet& DependingResourcePaths() { return m_DependingResourcePaths; }
    const PathSet& DependingResourcePaths() const { return m_DependingResourcePaths; }
    // The resources this one depends on; not stored, made empty on first access.
    PathSet& DependencyResourcePaths();
    // Whether the forward edges have been made yet.
    bool HasDependencyResourcePaths() const { return m_DependencyResourcePaths != nullptr; }

    // Path, GroupId, then the depending paths as a count and strings.
    void ToBinary(BinaryWriter& writer) const override;
    // Every path must be a safe relative path (FormatException otherwise).
    void FromBinary(BinaryReader& reader) override;

private:
    PathSet m_DependingResourcePaths;
    std::unique_ptr<PathSet> m_DependencyResourcePaths;
};

}  // namespace VEX::Kestrel::Core::Asset
