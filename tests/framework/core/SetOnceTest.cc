// SetOnce: the set-once rule and its messages, default and a setting's own.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SetOnce.h"
#include "support/ErrorOf.h"

using namespace VEX::Kestrel::Core;
using KestrelTest::ErrorOf;

// Takes one string and one int SetOnce from unset to set and into a refused second Set, checking
// the exception text and the stored value along the way. The order matters: the unset reads have
// to run before the first Set.
TEST(SetOnceTest, ReadingUnsetAndSettingTwiceFailWithTheSettingsMessages)
{
    SetOnce<std::string> plain;
    SetOnce<int> named;
    EXPECT_FALSE(plain.IsSet());
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { plain.Get(); }), "Not set.");
    // A message passed to the call replaces the default text for that failure.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { named.Get("Limit is not set."); }),
              "Limit is not set.");
    EXPECT_EQ(plain.ValueOr("fallback"), "fallback");

    plain.Set("first");
    named.Set(3, "Limit can be set only once.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { plain.Set("second"); }), "Already set.");
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { named.Set(4, "Limit can be set only once."); }),
              "Limit can be set only once.");
    // Fails with the same text as a refused Set, though no value is offered.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { plain.ThrowIfSet(); }), "Already set.");
    // A refused second value changes nothing.
    EXPECT_EQ(plain.Get(), "first");
    EXPECT_EQ(named.Get(), 3);
    EXPECT_EQ(plain.ValueOr("fallback"), "first");
}
