// GameLaunch's reading of the resource update info, apart from the launch so the parser can be
// built and fuzzed alone.
#include <string_view>
#include <vector>

#include "kestrel/game/DecimalField.h"
#include "kestrel/game/GameLaunch.h"

namespace
{

// The fields of the resource update info: split at spaces, empty fields dropped.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t space = text.find(' ', start);
        if (space == std::string_view::npos)
        {
            space = text.size();
        }
        if (space > start)
        {
            fields.push_back(text.substr(start, space - start));
        }
        start = space + 1;
    }
    return fields;
}

}  // namespace

bool GameLaunch::ReadResourceUpdateInfo(std::string_view body, ResourceUpdateInfo& info)
{
    const std::vector<std::string_view> fields = SplitFields(body);
    const std::optional<int> size = fields.size() >= 3 ? ParseDecimalField<int>(fields[1]) : std::nullopt;
    const std::optional<uint32_t> crc =
        fields.size() >= 3 ? ParseDecimalField<uint32_t>(fields[2]) : std::nullopt;
    if (!size || !crc)
    {
        return false;
    }
    info.IndexFileSize = *size;
    info.IndexCrc32 = *crc;
    return true;
}
