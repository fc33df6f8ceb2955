// The engine's math values in Lua: made, changed in place and copied across to C++; operators,
// members and their errors; and what a value costs: one Lua block, no C++ heap, no finaliser.
#include "kestrel/script/MathValues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "support/ErrorOf.h"
#include "support/FloatBits.h"
#include "support/counting/CountingAllocator.h"

namespace ScriptTesting
{
namespace
{

using namespace KestrelTest;

using Engine::Quaternion;
using Engine::Vector3;

// A C++ class with math members, to see values cross both ways.
struct Rig
{
    // Three different components, so a mixed-up order would show in the results.
    Vector3 offset{1, 2, 3};
    Quaternion turn;
    // Takes its argument by const reference and returns a new vector, while Move takes a copy and
    // changes the object; between them they cover both ways of passing a value from Lua.
    Vector3 Shifted(const Vector3& by) const { return offset + by; }
    void Move(Vector3 by) { offset += by; }
};

class MathValuesTest : public ::testing::Test
{
protected:
    // The math types are bound first because Rig's fields and methods use them. The short names
    // set at the end are globals of this fixture's own env, and the chunks in the tests rely on
    // them.
    void SetUp() override
    {
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Script::ClassBinder<Rig>(env)
            .Field("offset", &Rig::offset)
            .Field("turn", &Rig::turn)
            .Method("Shifted", &Rig::Shifted)
            .Method("Move", &Rig::Move);
        // Passed by address, so writes from Lua land in the fixture's own rig, where the tests
        // read them back.
        env.SetGlobal("rig", &rig);
        env.DoString(
            "V3 = CS.Engine.Vector3 V2 = CS.Engine.Vector2 V4 = CS.Engine.Vector4 "
            "Q = CS.Engine.Quaternion M = CS.Engine.Matrix4x4 Mathf = CS.Engine.Mathf");
    }

    std::string Eval(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }
    // Yields the message of the error that the chunk raises, for the tests to search for a part of
    // it.
    std::string Error(const std::string& text)
    {
        return ErrorOf([&] { env.DoString(text); });
    }
    Vector3 EvalVector(const std::string& text) { return env.DoString(text).at(0).As<Vector3>(); }

    Script::LuaEnv env;
    Rig rig;
};

TEST_F(MathValuesTest, ValuesAreMadeReadAndChangedInPlace)
{
    // Starts as (1, 2, 3); y becomes 5 and x becomes 1 + 1 = 2, both on the same value.
    EXPECT_EQ(Eval("local v = V3(1, 2, 3) v.y = 5 v.x = v.x + 1 return tostring(v)"), "(2.00, 5.00, 3.00)");
    // Left-out components are zero: V3(1, 2) has z = 0.
    EXPECT_EQ(Eval("return tostring(V3()) .. tostring(V3(1, 2)) .. tostring(V2(0.25, -1))"),
              "(0.00, 0.00, 0.00)(1.00, 2.00, 0.00)(0.25, -1.00)");
    EXPECT_EQ(Eval("return tostring(Q()) .. ' ' .. tostring(CS.Engine.Rect(1, 2, 3, 4))"),
              "(0.00000, 0.00000, 0.00000, 1.00000) (x:1.00, y:2.00, width:3.00, height:4.00)");
    // Lua numbers are doubles; the components are floats.
    EXPECT_EQ(env.DoString("return V3(0.1, 0, 0).x").at(0).As<double>(), static_cast<double>(0.1f));
    // A static property makes a fresh value each time.
    EXPECT_EQ(Eval("local z = V3.zero z.x = 9 return tostring(V3.zero)"), "(0.00, 0.00, 0.00)");
    // Normalize changes the value it is called on; normalized makes a new one.
    EXPECT_EQ(Eval("local v = V3(0, 3, 4) local n = v.normalized v:Normalize()\n"
                   "return tostring(v == n) .. ' ' .. v.magnitude .. ' ' .. V3(0, 3, 4).sqrMagnitude"),
              "true 1.0 25.0");
    // Reading an unknown member gives nil, whereas writing one is an error, as the v.w case
    // further down shows.
    EXPECT_EQ(Eval("return type(V3(1, 2, 3).nothing)"), "nil");
}

TEST_F(MathValuesTest, Operators)
{
    // A number may stand on either side of the product, so a * 2 and 2 * a agree; for division
    // only the vector may be on the left.
    EXPECT_EQ(Eval("local a, b = V3(1, 2, 3), V3(0.5, 0.5, 0.5)\n"
                   "return tostring(a + b) .. tostring(a - b) .. tostring(-a) .. tostring(a * 2) ..\n"
                   "    tostring(2 * a) .. tostring(a / 4)"),
              "(1.50, 2.50, 3.50)(0.50, 1.50, 2.50)(-1.00, -2.00, -3.00)(2.00, 4.00, 6.00)(2.00, 4.00, 6.00)"
              "(0.25, 0.50, 0.75)");
    // Vector2 multiplies and divides by component, 2 * 4 = 8 and 3 * 5 = 15. Vector3 has no such
    // product, and the list of bad operands below includes it.
    EXPECT_EQ(Eval("return tostring(V2(2, 3) * V2(4, 5)) .. tostring(V2(8, 9) / V2(2, 3)) .. tostring(V4(1, "
                   "2, 3, 4) * 2)"),
              "(8.00, 15.00)(4.00, 3.00)(2.00, 4.00, 6.00, 8.00)");
    // == compares exactly and only values of one type; the same value is still the same.
    EXPECT_EQ(
        Eval("local a = V3(1, 2, 3)\n"
             "return tostring(a == V3(1, 2, 3)) .. tostring(a == V3(1, 2, 3.0001)) .. tostring(a ~= a) ..\n"
             "    tostring(V2(1, 2) == V3(1, 2, 0)) .. tostring(a == 1)"),
        "truefalsefalsefalsefalse");
    // A quarter turn about y carries forward (0, 0, 1) to right (1, 0, 0). The result is formatted
    // to four decimals because the trigonometry leaves small float errors.
    EXPECT_EQ(
        Eval(
            "local v = Q.Euler(0, 90, 0) * V3.forward return string.format('%.4f %.4f %.4f', v.x, v.y, v.z)"),
        "1.0000 0.0000 0.0000");
    EXPECT_EQ(
        Eval("local q = Q.Euler(0, 90, 0) * Q.Euler(0, 90, 0) return string.format('%.1f', q.eulerAngles.y)"),
        "180.0");
    // The matrix scales by 2 and then moves by (1, 2, 3), so the point (1, 1, 1) goes to (2 + 1, 2
    // + 2, 2 + 3) = (3, 4, 5). The determinant is the scale cubed, 2 * 2 * 2 = 8.
    EXPECT_EQ(
        Eval("local m = M.TRS(V3(1, 2, 3), Q.identity, V3.one * 2) local p = m * V4(1, 1, 1, 1)\n"
             "return tostring(p) .. ' ' .. tostring(m:MultiplyPoint3x4(V3.one)) .. ' ' .. m.determinant"),
        "(3.00, 4.00, 5.00, 1.00) (3.00, 4.00, 5.00) 8.0");

    // Covers a number on the wrong side, a product Vector3 lacks and operands of two different
    // types; each has to raise an error, not return nil or a converted value.
    for (const char* bad :
         {"return V3(1, 2, 3) + 1", "return V3(1, 2, 3) * V3(1, 2, 3)", "return 1 / V3(1, 2, 3)",
          "return V3(1, 2, 3) - V2(1, 2)", "return Q() * V2(1, 2)"})
    {
        EXPECT_THAT(Error(bad), ::testing::HasSubstr("bad operands")) << bad;
    }
    // The message names both operand types in the order they were written.
    EXPECT_THAT(Error("return V3(1, 2, 3) + V2(1, 2)"),
                ::testing::HasSubstr("Engine.Vector3 and Engine.Vector2"));
}

TEST_F(MathValuesTest, StaticFunctionsPropertiesAndTheirErrors)
{
    // Dot is 4 + 10 + 18 = 32, and the distance is that of a 3-4-5 triangle. Lerp is given 2 on
    // purpose: it clamps to 1 and stops at the end point.
    EXPECT_EQ(Eval("return V3.Dot(V3(1, 2, 3), V3(4, 5, 6)) .. ' ' .. tostring(V3.Cross(V3.right, V3.up)) .. "
                   "' ' ..\n"
                   "    V3.Distance(V3.zero, V3(3, 4, 0)) .. ' ' .. tostring(V3.Lerp(V3.zero, V3.one, 2))"),
              "32.0 (0.00, 0.00, 1.00) 5.0 (1.00, 1.00, 1.00)");
    EXPECT_EQ(env.DoString("return V3.kEpsilon").at(0).As<double>(), static_cast<double>(Vector3::kEpsilon));
    // Angles go to a quaternion and back, which is not exact in floats, hence the three decimals.
    EXPECT_EQ(Eval("local e = Q.Euler(V3(10, 20, 30)).eulerAngles return string.format('%.3f %.3f %.3f', "
                   "e.x, e.y, e.z)"),
              "10.000 20.000 30.000");
    EXPECT_EQ(Eval("return string.format('%.3f', Q.Angle(Q.identity, Q.AngleAxis(40, V3.up)))"), "40.000");
    // From 350 to 10 the plain difference is -340; DeltaAngle takes the short way round and gives
    // 20.
    EXPECT_EQ(Eval("return string.format('%.2f %.2f', Mathf.Lerp(0, 10, 0.25), Mathf.DeltaAngle(350, 10))"),
              "2.50 20.00");
    // The ray normalizes its direction (0, 0, 5) to length one, so GetPoint(2) lies at z = 2 and
    // not at z = 10.
    EXPECT_EQ(Eval("local r = CS.Engine.Ray(V3.zero, V3(0, 0, 5)) return tostring(r.direction) .. ' ' ..\n"
                   "    tostring(r:GetPoint(2)) .. ' ' .. tostring(CS.Engine.Bounds(V3.zero, V3.one * "
                   "2):IntersectRay(r))"),
              "(0.00, 0.00, 1.00) (0.00, 0.00, 2.00) true");
    // With the normal pointing up and a distance of 2, the origin has a signed distance of 0 + 2 =
    // 2, which is the positive side.
    EXPECT_EQ(Eval("return tostring(CS.Engine.Plane(V3.up, 2):GetSide(V3.zero))"), "true");

    // The velocity handed to SmoothDamp is updated in place, as the engine's ref parameter.
    env.DoString(
        "vel = V3.zero pos = V3.SmoothDamp(V3.zero, V3(10, 0, 0), vel, 0.3, Mathf.Infinity, 1 / 60)");
    // Must start at zero like vel in the chunk. The same inputs then go through the C++ function,
    // and Lua's doubles 0.3 and 1 / 60 narrow to the same floats as the literals here, so the
    // results can be compared exactly instead of within a tolerance.
    Vector3 velocity{};
    const Vector3 expected =
        Vector3::SmoothDamp({}, {10, 0, 0}, velocity, 0.3f, Engine::Mathf::Infinity, 1.0f / 60.0f);
    EXPECT_TRUE(Exactly(env.GetGlobal<Vector3>("pos"), expected));
    EXPECT_TRUE(Exactly(env.GetGlobal<Vector3>("vel"), velocity));

    EXPECT_THAT(Error("V3(1, 'a', 3)"), ::testing::HasSubstr("number expected, got string"));
    // A Vector3 takes no numbers, two or three; one or four are refused.
    EXPECT_THAT(Error("V3(1, 2, 3, 4)"), ::testing::HasSubstr("takes 0 or 2 to 3 numbers"));
    EXPECT_THAT(Error("V3.Dot(V3.one, V2.one)"),
                ::testing::HasSubstr("Engine.Vector3 expected, got Engine.Vector2"));
    // A table with x, y and z is not converted: only a real Vector3 is accepted.
    EXPECT_THAT(Error("V3.Dot(V3.one, {x = 1, y = 2, z = 3})"),
                ::testing::HasSubstr("Engine.Vector3 expected, got table"));
    EXPECT_THAT(Error("local v = V3.one v.x = 'a'"),
                ::testing::HasSubstr("field 'x' of Engine.Vector3 takes a number"));
    EXPECT_THAT(Error("local v = V3.one v.magnitude = 2"), ::testing::HasSubstr("read-only"));
    EXPECT_THAT(Error("local v = V3.one v.w = 2"),
                ::testing::HasSubstr("'Engine.Vector3' has no member 'w'"));
    // Rows count from 0 as in C++, so 3 is the last one and 4 is the first index past the end.
    EXPECT_THAT(Error("M.identity:GetRow(4)"), ::testing::HasSubstr("out of range"));
}

TEST_F(MathValuesTest, CPlusPlusGetsCopiesAndGivesNewValues)
{
    // A field read is a copy: changing it in Lua leaves the C++ member alone until written back.
    env.DoString("local o = rig.offset o.x = 100 copyX = o.x");
    EXPECT_EQ(rig.offset, (Vector3{1, 2, 3}));
    // Only the assignment back to rig.offset changes the C++ member.
    env.DoString("local o = rig.offset o.x = 100 rig.offset = o");
    EXPECT_EQ(rig.offset, (Vector3{100, 2, 3}));
    // Move adds (1, 1, 1) to (100, 2, 3). Changing by.x afterwards must not reach the rig, and
    // Shifted then sees the new 50: 101 + 50 = 151.
    env.DoString("by = V3(1, 1, 1) rig:Move(by) by.x = 50 shifted = rig:Shifted(by)");
    EXPECT_EQ(rig.offset, (Vector3{101, 3, 4}));
    EXPECT_EQ(env.GetGlobal<Vector3>("shifted"), (Vector3{151, 4, 5}));
    env.DoString("rig.turn = Q.Euler(0, 90, 0)");
    // Compared within a tolerance, since the rotation comes from sines and cosines.
    EXPECT_TRUE(Near(rig.turn * Vector3::forward(), Vector3::right(), 1e-6f));
    env.SetGlobal("fromCpp", Vector3{7, 8, 9});
    EXPECT_EQ(Eval("return tostring(fromCpp)"), "(7.00, 8.00, 9.00)");
}

// A vector is one Lua block: no C++ heap, no finaliser; reading it allocates nothing.
TEST_F(MathValuesTest, AValueCostsOneLuaBlockAndNothingElse)
{
    lua_State* L = env.L();
    void* userData = nullptr;
    // Lua hands back the allocator together with its user data. Both are kept, as the counting
    // allocator forwards to the pair and the test puts it back afterwards.
    const lua_Alloc original = lua_getallocf(L, &userData);
    // Lives on the test's stack and is reached through the allocator's user data, so it must
    // outlast the time the counting allocator is installed.
    struct Counter
    {
        lua_Alloc original;
        void* userData;
        long blocks = 0;
    } counter{original, userData};
    // The lambda may capture nothing, because Lua takes a plain function pointer; its state comes
    // in through ud.
    lua_setallocf(
        L,
        [](void* ud, void* ptr, size_t oldSize, size_t newSize) -> void*
        {
            auto* c = static_cast<Counter*>(ud);
            // A null ptr with a size is a request for a new block. Growing a block has a non-null
            // ptr and freeing one has a new size of zero, so neither is counted.
            if (ptr == nullptr && newSize != 0)
            {
                ++c->blocks;
            }
            return c->original(c->userData, ptr, oldSize, newSize);
        },
        &counter);
    // Each function runs once before the measurement, so what a first call costs is not counted.
    // The collector is stopped so that no collection falls into a measured run.
    env.DoString(
        "a, b, d = V3(1, 2, 3), V3(0.5, 0.25, 0.125), 0 Dot = V3.Dot "
        "function Reads(n) for i = 1, n do d = d + Dot(a, b) + a.x + b.z end end "
        "function Sums(n) local v = a for i = 1, n do v = v + b end return v end "
        "Reads(1) Sums(1) collectgarbage('stop')");
    // Blocks of a run of Reads(n) or Sums(n) beyond those of a run with n = 0 (the chunk's own).
    long heap = 0;
    auto blocks = [&](const char* function, int n)
    {
        auto run = [&](int count)
        {
            // Reset for each run, while heap adds up over all the runs.
            counter.blocks = 0;
            // The chunk text is built inside the measured call. "Reads(1000)" is 11 characters and
            // fits the buffer inside std::string in the common libraries; a much longer function
            // name could itself count as a C++ allocation.
            heap += KestrelTest::AllocationsDuring(
                [&] { env.DoString(std::string(function) + "(" + std::to_string(count) + ")"); });
            return counter.blocks;
        };
        // Compiling and calling the chunk takes blocks too. The run with a count of 0 measures
        // those, so subtracting it leaves the cost of the loop alone: 1000 for the sums, one for
        // each new vector.
        const long none = run(0);
        return run(n) - none;
    };
    const long readBlocks = blocks("Reads", 1000);
    const long sumBlocks = blocks("Sums", 1000);
    // Put back before the checks and before counter goes out of scope, since env goes on
    // allocating and freeing after this test body ends.
    lua_setallocf(L, original, userData);
    // Undoes the stop in the setup chunk, without which automatic collection would stay off for
    // this environment.
    env.DoString("collectgarbage('restart')");

    EXPECT_EQ(heap, 0) << "C++ heap allocations";
    EXPECT_EQ(readBlocks, 0) << "dot products and field reads";
    EXPECT_EQ(sumBlocks, 1000) << "one block per sum";
    // No finaliser: the values go in an ordinary collection.
    EXPECT_EQ(Eval("return tostring(getmetatable(V3.one).__gc)"), "nil");
}

}  // namespace
}  // namespace ScriptTesting
