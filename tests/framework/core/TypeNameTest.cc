// Full names and thread ids as the framework's messages show them.
#include <gtest/gtest.h>

#include <thread>

#include "kestrel/framework/core/ThreadId.h"
#include "kestrel/framework/core/TypeName.h"

namespace VEX::Kestrel::Core
{
// Checks that type names join namespaces with dots, and that a thread id repeats within its thread
// but differs on another.
struct SampleType
{
};
}  // namespace VEX::Kestrel::Core

struct GlobalSample
{
};

using namespace VEX::Kestrel::Core;

TEST(TypeName, DottedFullNames)
{
    EXPECT_EQ(TypeName<SampleType>(), "VEX.Kestrel.Core.SampleType");
    EXPECT_EQ(TypeName<GlobalSample>(), "GlobalSample");
}

TEST(CurrentThreadId, StablePerThreadAndDistinct)
{
    int mine = CurrentThreadId();
    EXPECT_EQ(mine, CurrentThreadId());
    // Starts at 0, so the last check also proves the thread stored a positive id.
    int other = 0;
    std::thread([&] { other = CurrentThreadId(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_GT(other, 0);
}
