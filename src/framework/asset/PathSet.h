// PathSet: the hash set of paths that the index records hold (a repeated path is one member).
#pragma once

#include <string>
#include <unordered_set>

namespace VEX::Kestrel::Core::Asset
{

using PathSet = std::unordered_set<std::string>;

}  // namespace VEX::Kestrel::Core::Asset
