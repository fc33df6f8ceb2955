// RelativePath: index paths read through the core's SafePath check.
#include "kestrel/framework/asset/RelativePath.h"

#include <cstdint>
#include <string>
#include <vector>

#include "kestrel/framework/asset/BinaryReader.h"
#include "kestrel/framework/asset/BinaryWriter.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SafePath.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

std::string RelativePath::ReadChecked(BinaryReader& reader)
{
    std::string path = reader.ReadString();
    if (!SafePath::IsRelative(path))
    {
        throw FormatException(Utility::Text::Format("Unsafe path '{0}' in an asset index.", path));
    }
    return path;
}

void RelativePath::ReadCheckedSet(BinaryReader& reader, PathSet& paths)
{
    int32_t count = reader.ReadInt32();
    paths.clear();
    // A path takes at least two bytes: its length and one byte.
    size_t capacity = reader.CapacityFor(count, 2);
    if (capacity > 0)
    {
        paths.reserve(capacity);
    }
    // Inserted last to first, as the index's maps are, so the set's order survives a write and a read.
    std::vector<std::string> read;
    read.reserve(capacity);
    for (int32_t i = 0; i < count; ++i)
    {
        read.push_back(ReadChecked(reader));
    }
    for (auto path = read.rbegin(); path != read.rend(); ++path)
    {
        paths.insert(std::move(*path));
    }
}

void RelativePath::WriteSet(BinaryWriter& writer, const PathSet& paths)
{
    writer.WriteInt32(static_cast<int32_t>(paths.size()));
    for (const std::string& path : paths)
    {
        writer.WriteString(path);
    }
}

}  // namespace VEX::Kestrel::Core::Asset
