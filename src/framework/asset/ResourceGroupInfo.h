// ResourceGroupInfo: a resource group: its id and the resources downloaded with it.
#pragma once

#include <cstdint>

#include "kestrel/framework/asset/IBinarySerializable.h"
#include "kestrel/framework/asset/PathSet.h"

namespace VEX::Kestrel::Core::Asset
{

// The unit in which resource files are brought up to date.
class ResourceGroupInfo : public IBinarySerializable
{
public:
    int32_t GroupId() const { return m_GroupId; }
    void SetGroupId(int32_t groupId) { m_GroupId = groupId; }
    PathSet& ResourcePaths() { return m_ResourcePaths; }
    const PathSet& ResourcePaths() const { return m_ResourcePaths; }

    // GroupId, then the paths as a count and strings.
    void ToBinary(BinaryWriter& writer) const override;
    // Every path must be a safe relative path (FormatException otherwise).
    void FromBinary(BinaryReader& reader) override;

private:
    int32_t m_GroupId = 0;
    PathSet m_ResourcePaths;
};

}  // namespace VEX::Kestrel::Core::Asset
