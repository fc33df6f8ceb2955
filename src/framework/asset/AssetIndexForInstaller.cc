// AssetIndexForInstaller: its header.
#include "kestrel/framework/asset/AssetIndexForInstaller.h"

#include "kestrel/framework/asset/Constant.h"

namespace VEX::Kestrel::Core::Asset
{

// Gives the base class the string it writes first and compares on reading, before any contents are
// replaced.
const std::string& AssetIndexForInstaller::Header() const
{
    return Constant::InstallerIndexFileHeader;
}

}  // namespace VEX::Kestrel::Core::Asset
