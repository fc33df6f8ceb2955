// AssetBundleFormat: a bounds-checked reader of the container table.
#include "kestrel/engine/assets/AssetBundleFormat.h"

#include <cstring>
#include <unordered_set>

#include "kestrel/engine/assets/LittleEndian.h"

namespace Engine::AssetBundleFormat
{

namespace
{

// Turns untrusted container bytes into a list of entries, or into one reason for refusing them.
// Parse walks the table once with a cursor, checking the remaining bytes before it reads, and sums
// the data lengths to place each asset. Only when that sum matches the bytes after the table
// exactly are the offsets made absolute, so a caller can slice the container with them without
// further checks.
constexpr size_t kHeaderSize = 12;
// Name length (2, with at least one name byte), tag (1) and data length (4).
constexpr size_t kMinEntrySize = 2 + 1 + 1 + 4;

ParseResult Fail(std::string reason)
{
    ParseResult result;
    result.error = std::move(reason);
    return result;
}

}  // namespace

bool IsKnownType(uint8_t tag)
{
    return tag == static_cast<uint8_t>(AssetType::TextAsset) ||
           tag == static_cast<uint8_t>(AssetType::ScriptableObject) ||
           tag == static_cast<uint8_t>(AssetType::Mesh);
}

ParseResult Parse(std::span<const uint8_t> container)
{
    // Twelve bytes cover the magic and both integers after it, so those reads need no check of
    // their own.
    if (container.size() < kHeaderSize)
    {
        return Fail("it is shorter than the container header");
    }
    if (std::memcmp(container.data(), kMagic, sizeof(kMagic)) != 0)
    {
        return Fail("it does not start with the container's magic");
    }
    ByteCursor cursor(container.subspan(sizeof(kMagic)));
    const uint32_t version = cursor.U32();
    if (version != kVersion)
    {
        return Fail("its format version " + std::to_string(version) + " is not supported");
    }
    const uint32_t count = cursor.U32();
    // Dividing avoids an overflowing product and bounds the reserve below: a 28-byte container has
    // 16 bytes left here, so a count of 2 passes and 3 is refused.
    if (count > cursor.Remaining() / kMinEntrySize)
    {
        return Fail("its asset count " + std::to_string(count) + " exceeds what the data can hold");
    }

    ParseResult result;
    result.entries.reserve(count);
    std::unordered_set<std::string> names;
    names.reserve(count);
    size_t dataTotal = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (cursor.Remaining() < 2)
        {
            return Fail("its asset table is cut short");
        }
        const size_t nameLength = cursor.U16();
        if (nameLength == 0 || nameLength > kMaxNameLength)
        {
            return Fail("asset " + std::to_string(i) + " has a name length of " + std::to_string(nameLength));
        }
        // One check covers the name, the tag and the data length, the three reads that follow.
        if (cursor.Remaining() < nameLength + 1 + 4)
        {
            return Fail("its asset table is cut short");
        }
        std::string name = cursor.Text(nameLength);
        if (name.find('\0') != std::string::npos)
        {
            return Fail("asset " + std::to_string(i) + " has a name with a NUL character");
        }
        const uint8_t tag = cursor.U8();
        if (!IsKnownType(tag))
        {
            return Fail("asset '" + name + "' has the unknown type tag " + std::to_string(tag));
        }
        const size_t dataLength = cursor.U32();
        if (!names.insert(name).second)
        {
            return Fail("the asset name '" + name + "' appears twice");
        }
        // The offset is relative to the data block for now, because the block's start is known
        // only after the last table entry.
        result.entries.push_back({std::move(name), static_cast<AssetType>(tag), dataTotal, dataLength});
        dataTotal += dataLength;  // at most count * 2^32, no overflow in 64 bits
        if (dataTotal > container.size())
        {
            return Fail("its asset data is longer than the container");
        }
    }
    // The cursor started after the magic, so its position is 4 short of the container's. With one
    // asset named a and 3 data bytes, the cursor stands at 16, the data starts at 20 and the
    // container must be 23 bytes long.
    const size_t dataStart = sizeof(kMagic) + cursor.Position();
    if (dataTotal != container.size() - dataStart)
    {
        return Fail(dataTotal > container.size() - dataStart ? "its asset data is cut short"
                                                             : "it has bytes after the last asset's data");
    }
    for (Entry& entry : result.entries)
    {
        entry.dataOffset += dataStart;
    }
    return result;
}

}  // namespace Engine::AssetBundleFormat
