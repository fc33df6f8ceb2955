// RequireThreadSafeRefPoolAttribute: marks a class whose pool must be a ThreadSafeRefPool.
#pragma once

#include <type_traits>

namespace VEX::Kestrel::Core
{

// A class carries the mark by deriving from this empty base, itself or through a base class;
// the pool module then gives it a ThreadSafeRefPool instead of a plain RefPool.
struct RequireThreadSafeRefPoolAttribute
{
};

template <class T>
inline constexpr bool HasRequireThreadSafeRefPoolAttribute =
    std::is_base_of_v<RequireThreadSafeRefPoolAttribute, T>;

}  // namespace VEX::Kestrel::Core
