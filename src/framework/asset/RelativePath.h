// RelativePath: the test a path from outside data passes before it is joined to a folder.
#pragma once

#include <string>
#include <string_view>

#include "framework/asset/PathSet.h"

namespace VEX::Kestrel::Core::Asset
{

class BinaryReader;
class BinaryWriter;

// A safe relative path: not empty, not absolute, no backslash, no NUL, no empty or ".." segment.
// Joined to a folder it stays under that folder.
class RelativePath
{
public:
    RelativePath() = delete;

    static bool IsSafe(std::string_view path);

    // An index's path: a string that fails with FormatException unless it is safe.
    static std::string ReadChecked(BinaryReader& reader);
    // A 32-bit count, then that many checked paths (none for a count of 0 or less), replacing paths.
    static void ReadCheckedSet(BinaryReader& reader, PathSet& paths);
    // The set's size, then its paths.
    static void WriteSet(BinaryWriter& writer, const PathSet& paths);
};

}  // namespace VEX::Kestrel::Core::Asset
