// The module state guard through its three states, and the time record's field order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kestrel/framework/core/BaseModule.h"
#include "kestrel/framework/core/Exceptions.h"
#include "support/ErrorOf.h"

using KestrelTest::ErrorOf;
using namespace VEX::Kestrel::Core;

namespace
{

// A module that adds nothing to its base shows the base's state guard alone. Update is the probe:
// its error text, or "<no error>", tells which state the module is in after each Init or ShutDown.
// The tests run through allowed orders, early shutdowns and a repeated Init.
class PlainModule : public BaseModule
{
};

std::string UpdateError(PlainModule& m)
{
    return ErrorOf<InvalidOperationException>([&] { m.Update(TimeStruct(0, 0, 0, 0)); });
}

}  // namespace

TEST(TimeStruct, KeepsTheFourReadingsInOrder)
{
    // All four values are exact in binary and differ from one another, so plain equality works and
    // swapped fields would show.
    TimeStruct t(0.5f, 0.25f, 10.0f, 12.0f);
    EXPECT_EQ(t.DeltaTime, 0.5f);
    EXPECT_EQ(t.UnscaledDeltaTime, 0.25f);
    EXPECT_EQ(t.Time, 10.0f);
    EXPECT_EQ(t.UnscaledTime, 12.0f);
}

TEST(BaseModule, StateGuardFollowsInitAndShutDown)
{
    struct Step
    {
        std::function<void(PlainModule&)> op;
        std::string updateError;  // what Update reports after the steps so far
    };
    auto init = [](PlainModule& m) { m.Init(); };
    auto shutDown = [](PlainModule& m) { m.ShutDown(); };
    // A null operation probes the fresh module. The second scenario shows that an early ShutDown
    // is remembered: Init is accepted afterwards, yet Update then reports the shutdown.
    const std::vector<std::vector<Step>> scenarios = {
        {{nullptr, "Not initialized."}, {init, "<no error>"}, {shutDown, "Already shut down."}},
        // Shut down before Init still reports "Not initialized."; a later Init is allowed.
        {{shutDown, "Not initialized."}, {init, "Already shut down."}},
        {{shutDown, "Not initialized."}, {shutDown, "Not initialized."}},
    };
    for (size_t s = 0; s < scenarios.size(); ++s)
    {
        SCOPED_TRACE("scenario " + std::to_string(s));
        PlainModule m;
        for (const Step& step : scenarios[s])
        {
            if (step.op)
            {
                step.op(m);
            }
            EXPECT_EQ(UpdateError(m), step.updateError);
        }
    }
}

TEST(BaseModule, SecondInitFailsAndLeavesTheModuleInitialised)
{
    PlainModule m;
    m.Init();
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { m.Init(); }), "Trying to initialize twice.");
    EXPECT_EQ(UpdateError(m), "<no error>");
    m.ShutDown();
    // ShutDown does not reset the guard, so a module cannot be started again.
    EXPECT_EQ(ErrorOf<InvalidOperationException>([&] { m.Init(); }), "Trying to initialize twice.");
    EXPECT_EQ(UpdateError(m), "Already shut down.");
}
