// SafePath: the test a path from outside data (indexes, server replies, Lua, manifests) passes
// before it is joined to a folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace VEX::Kestrel::Core
{

class SafePath
{
public:
    SafePath() = delete;

    // A safe relative path: not empty, not absolute, no backslash, no NUL, no empty, "." or ".."
    // segment (so each file has one name). Joined to a folder it stays under that folder.
    static bool IsRelative(std::string_view path);

    // Whether path is folder or lies below it, comparing whole components; neither is resolved,
    // so callers pass canonical paths where links matter. A trailing separator of folder is
    // ignored.
    static bool IsAtOrBelow(const std::filesystem::path& path, const std::filesystem::path& folder);
};

}  // namespace VEX::Kestrel::Core
