// Delegate identity: equal when the same function is bound to the same target, so listeners
// can be removed by a fresh delegate built the same way.
#include <gtest/gtest.h>

#include <functional>

#include "kestrel/framework/core/Delegate.h"

using namespace VEX::Kestrel::Core;

namespace
{

// The three members share the signature int(int), so delegates on them can differ only by method
// or object. Add and Twice change hits, so results depend on the order of calls.
struct Target
{
    int hits = 0;
    int Add(int v) { return hits += v; }
    int Twice(int v) { return hits += 2 * v; }
    int Peek(int v) const { return hits + v; }
};

int Negate(int v)
{
    return -v;
}
int Square(int v)
{
    return v * v;
}

using D = Delegate<int(int)>;

}  // namespace

TEST(Delegate, CallsWhatItBinds)
{
    Target t;
    // The calls build on one another: Add(3) leaves hits at 3, Twice(2) makes it 3 + 4 = 7, and
    // Peek(1) returns 7 + 1 without storing it.
    EXPECT_EQ(D(&t, &Target::Add)(3), 3);
    EXPECT_EQ(D(&t, &Target::Twice)(2), 7);
    const Target& ct = t;
    EXPECT_EQ(D(&ct, &Target::Peek)(1), 8);
    EXPECT_EQ(D(&Negate)(4), -4);
    EXPECT_EQ(D::FromCallable([](int v) { return v + 100; })(1), 101);
    EXPECT_EQ(D(std::function<int(int)>(Square), &t, 7)(5), 25);
}

TEST(Delegate, EqualWhenSameFunctionOnSameTarget)
{
    Target t, u;
    // Copies of this delegate compare equal, while a second FromCallable with the same lambda text
    // does not.
    auto fromLambda = D::FromCallable([](int v) { return v; });
    struct Case
    {
        D a, b;
        bool equal;
    };
    // In the std::function rows, Square and Negate compare equal because &t and 7 match, and
    // changing 7 to 8 breaks equality, so the wrapped function plays no part.
    const Case cases[] = {
        {D(&t, &Target::Add), D(&t, &Target::Add), true},
        {D(&t, &Target::Add), D(&u, &Target::Add), false},
        {D(&t, &Target::Add), D(&t, &Target::Twice), false},
        {D(&Negate), D(&Negate), true},
        {D(&Negate), D(&Square), false},
        {fromLambda, fromLambda, true},
        {fromLambda, D::FromCallable([](int v) { return v; }), false},
        {D(std::function<int(int)>(Square), &t, 7), D(std::function<int(int)>(Negate), &t, 7), true},
        {D(std::function<int(int)>(Square), &t, 7), D(std::function<int(int)>(Square), &t, 8), false},
        {D(), D(nullptr), true},
        {D(), D(&Negate), false},
        {D(static_cast<int (*)(int)>(nullptr)), D(), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal);
        // Swapping the operands checks that equality is symmetric.
        EXPECT_EQ(cases[i].b == cases[i].a, cases[i].equal);
    }
    EXPECT_FALSE(static_cast<bool>(D()));
    // An empty std::function gives an empty delegate even with a target and a number.
    EXPECT_FALSE(static_cast<bool>(D(std::function<int(int)>(), &t, 1)));
    EXPECT_TRUE(static_cast<bool>(D(&t, &Target::Add)));
}
