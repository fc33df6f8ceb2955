// RelativePath: one pass over the segments between '/' separators.
#include "framework/asset/RelativePath.h"

#include "framework/asset/BinaryReader.h"
#include "framework/asset/BinaryWriter.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::Asset
{

bool RelativePath::IsSafe(std::string_view path)
{
    if (path.empty() || path.front() == '/')
    {
        return false;
    }
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
    {
        return false;
    }
    size_t start = 0;
    while (true)
    {
        size_t end = path.find('/', start);
        std::string_view segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (segment.empty() || segment == "..")
        {
            return false;
        }
        if (end == std::string_view::npos)
        {
            return true;
        }
        start = end + 1;
    }
}

std::string RelativePath::ReadChecked(BinaryReader& reader)
{
    std::string path = reader.ReadString();
    if (!IsSafe(path))
    {
        throw FormatException(Utility::Text::Format("Unsafe path '{0}' in an asset index.", path));
    }
    return path;
}

void RelativePath::ReadCheckedSet(BinaryReader& reader, PathSet& paths)
{
    int32_t count = reader.ReadInt32();
    paths.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        paths.insert(ReadChecked(reader));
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
