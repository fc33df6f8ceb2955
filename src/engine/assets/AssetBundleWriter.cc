// AssetBundleWriter: the container's table and data, written atomically.
#include "kestrel/engine/assets/AssetBundleWriter.h"

#include "kestrel/engine/assets/LittleEndian.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/framework/core/AtomicFileWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Stream.h"

namespace Engine
{

// Collects assets in memory and lays them out as one container in the order added. Add refuses
// what the reader would refuse or the length fields could not hold, so Build can narrow sizes
// without checks. Build leaves the items unchanged and can be repeated; WriteFile calls it and
// puts optional bytes in front.
void AssetBundleWriter::Add(std::string name, AssetType type, std::vector<uint8_t> data)
{
    if (name.empty() || name.size() > AssetBundleFormat::kMaxNameLength ||
        name.find('\0') != std::string::npos)
    {
        throw EngineException("AssetBundleWriter: '" + name + "' is not a valid asset name.");
    }
    if (!AssetBundleFormat::IsKnownType(static_cast<uint8_t>(type)))
    {
        throw EngineException("AssetBundleWriter: unknown asset type for '" + name + "'.");
    }
    if (data.size() > UINT32_MAX)
    {
        throw EngineException("AssetBundleWriter: the asset '" + name + "' is too large.");
    }
    for (const Item& item : m_Items)
    {
        if (item.name == name)
        {
            throw EngineException("AssetBundleWriter: the asset '" + name + "' was added twice.");
        }
    }
    // Items are stored only after every check, so a refused asset leaves the earlier ones as they
    // were.
    m_Items.push_back({std::move(name), type, std::move(data)});
}

void AssetBundleWriter::AddText(std::string name, const std::string& text)
{
    Add(std::move(name), AssetType::TextAsset, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> AssetBundleWriter::Build() const
{
    std::vector<uint8_t> out(std::begin(AssetBundleFormat::kMagic), std::end(AssetBundleFormat::kMagic));
    PutU32(out, AssetBundleFormat::kVersion);
    PutU32(out, static_cast<uint32_t>(m_Items.size()));
    for (const Item& item : m_Items)
    {
        // Add limits names to 1024 bytes, which fits 16 bits.
        PutU16(out, static_cast<uint16_t>(item.name.size()));
        out.insert(out.end(), item.name.begin(), item.name.end());
        out.push_back(static_cast<uint8_t>(item.type));
        PutU32(out, static_cast<uint32_t>(item.data.size()));
    }
    // The table stores no offsets, so the data must follow in table order for the reader's running
    // sum to find it. One asset named ab with 5 bytes gives 12 + 9 + 5 = 26 bytes, its data
    // starting at 21.
    for (const Item& item : m_Items)
    {
        out.insert(out.end(), item.data.begin(), item.data.end());
    }
    return out;
}

void AssetBundleWriter::WriteFile(const std::string& path, std::span<const uint8_t> prefix) const
{
    // The container is complete before the writer is given the path, so a failure while building
    // leaves the file untouched.
    const std::vector<uint8_t> container = Build();
    try
    {
        // Bundles written here can always be built again.
        VEX::Kestrel::Core::AtomicFileWriter(VEX::Kestrel::Core::FileSyncPolicy::Cache)
            .Write(path,
                   [&](VEX::Kestrel::Core::Stream& stream)
                   {
                       // The prefix shifts the container but not its offsets, which count from its
                       // magic: after an 8-byte prefix, the bundle loads with offset 8.
                       stream.Write(prefix);
                       stream.Write(container);
                   });
    }
    catch (const VEX::Kestrel::Core::IOException& e)
    {
        throw EngineException(std::string("AssetBundleWriter: ") + e.what());
    }
}

}  // namespace Engine
