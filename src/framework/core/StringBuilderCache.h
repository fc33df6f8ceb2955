// One small cached string builder per thread, so formatting does not allocate a builder each time.
#pragma once

#include <memory>
#include <string>

#include "kestrel/framework/core/StringBuilder.h"

namespace VEX::Kestrel::Core
{

class StringBuilderCache
{
public:
    // The largest capacity, in UTF-16 code units, of a builder the cache hands out or keeps.
    static constexpr int MAX_BUILDER_SIZE = 360;

    static std::unique_ptr<StringBuilder> Acquire(int capacity);
    static void Release(std::unique_ptr<StringBuilder> sb);
    static std::string GetStringAndRelease(std::unique_ptr<StringBuilder> sb);

private:
    static std::unique_ptr<StringBuilder>& CachedInstance();
};

}  // namespace VEX::Kestrel::Core
