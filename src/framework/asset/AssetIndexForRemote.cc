// AssetIndexForRemote: its header.
#include "kestrel/framework/asset/AssetIndexForRemote.h"

#include "kestrel/framework/asset/Constant.h"

namespace VEX::Kestrel::Core::Asset
{

// InternalFromBinary compares this string with the file's first one and throws on a mismatch.
const std::string& AssetIndexForRemote::Header() const
{
    return Constant::RemoteIndexFileHeader;
}

}  // namespace VEX::Kestrel::Core::Asset
