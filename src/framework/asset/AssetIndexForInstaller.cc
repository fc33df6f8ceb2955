// AssetIndexForInstaller: its header.
#include "framework/asset/AssetIndexForInstaller.h"

#include "framework/asset/Constant.h"

namespace VEX::Kestrel::Core::Asset
{

const std::string& AssetIndexForInstaller::Header() const
{
    return Constant::InstallerIndexFileHeader;
}

}  // namespace VEX::Kestrel::Core::Asset
