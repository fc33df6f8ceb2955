// RelativePath: reading and writing the paths of an asset index.
#pragma once

#include <string>

#include "kestrel/framework/asset/PathSet.h"

namespace VEX::Kestrel::Core::Asset
{

class BinaryReader;
class BinaryWriter;

// Every path read is checked with SafePath::IsRelative, so joined to a folder it stays under it.
class RelativePath
{
public:
    RelativePath() = delete;

    // An index's path: a string that fails with FormatException unless it is safe.
    static std::string ReadChecked(BinaryReader& reader);
    // A 32-bit count, then that many checked paths (none for a count of 0 or less), replacing paths.
    static void ReadCheckedSet(BinaryReader& reader, PathSet& paths);
    // The set's size, then its paths.
    static void WriteSet(BinaryWriter& writer, const PathSet& paths);
};

}  // namespace VEX::Kestrel::Core::Asset
