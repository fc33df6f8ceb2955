// AssetIndexAugmented: an asset index whose header is followed by platform, bundle version and
// content version.
#pragma once

#include <cstdint>
#include <string>

#include "kestrel/framework/asset/AssetIndexBase.h"

namespace VEX::Kestrel::Core::Asset
{

// The installer and remote indexes. The three values are carried and stored; nothing decides on them.
class AssetIndexAugmented : public AssetIndexBase
{
public:
    // The platform the content was built for ("Android", "iOS", "Standalone").
    const std::string& Platform() const { return m_Platform; }
    void SetPlatform(std::string platform) { m_Platform = std::move(platform); }
    // The app bundle version the content was built for.
    const std::string& BundleVersion() const { return m_BundleVersion; }
    void SetBundleVersion(std::string bundleVersion) { m_BundleVersion = std::move(bundleVersion); }
    int32_t InternalAssetVersion() const { return m_InternalAssetVersion; }
    void SetInternalAssetVersion(int32_t version) { m_InternalAssetVersion = version; }

    // Platform, BundleVersion (strings), InternalAssetVersion (signed 32-bit).
    void SerializeAugmentedData(BinaryWriter& writer) const override;
    void DeserializeAugmentedData(BinaryReader& reader) override;
    // Also resets the three values.
    void Clear() override;

protected:
    AssetIndexAugmented() = default;

private:
    std::string m_Platform;
    std::string m_BundleVersion;
    int32_t m_InternalAssetVersion = 0;
};

}  // namespace VEX::Kestrel::Core::Asset
