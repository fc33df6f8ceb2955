// A Lua script through the real VM driving NumberUtils (every GetFormattedInteger form, the coin
// notation, the label members, the errors), ExTween (paths and a Bezier tween on ticking frames)
// and CustomUtil's moves.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/platform/PlatformTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "kestrel/shell/CustomUtil.h"
#include "kestrel/shell/ShellTypes.h"
#include "support/ShellTest.h"

namespace
{

using Engine::Vector3;

// gtest builds a new fixture object for each test, so each one gets its own Lua environment and
// its script globals start out unset.
class NumberUtilsLuaTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // This handle is static and outlives the fixture, so it is cleared here to keep a
        // coroutine from one test out of the next.
        CustomUtil::bezierAnimCoroutine = {};
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        Platform::RegisterPlatformTypes(lua);
        RegisterShellTypes(lua);
        label = Engine::GameObject::Create("label")->AddComponent<Engine::Text>();
        coin = Engine::GameObject::Create("coin")->transform();
        env.SetGlobal("label", label);
        env.SetGlobal("coin", coin);
        // The aliases name types registered above, so this has to run after registration. They are
        // globals because a Lua local would end with this chunk, and later DoString calls could
        // not see it.
        env.DoString("N = CS.KTOV_Lumen.Slot.NumberUtils B = CS.BigInteger V3 = CS.Engine.Vector3");
    }

    // Only the first result is read, so a script must return one value, and tests with several
    // results join them into one string.
    std::string Eval(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }

    Script::LuaEnv env;
    Engine::Text* label = nullptr;
    Engine::Transform* coin = nullptr;
};

TEST_F(NumberUtilsLuaTest, ScriptsFormatNumbersOfEveryKind)
{
    // table.concat fails on a nil element, so the NaN call without a prefix is wrapped in
    // tostring; with '$' the same call returns the prefix alone. 1999 / 1000 is 1.999, which is
    // cut to 1.9K, not rounded to 2K.
    EXPECT_EQ(
        Eval(R"(
        local big = B.Parse('123456789012345678901')
        return table.concat({
            N.GetFormattedInteger(math.mininteger),
            N.GetFormattedInteger(2.5),
            N.GetFormattedInteger(3.5),
            N.GetFormattedInteger(big),
            N.GetFormattedInteger(B(-42), '<{0}>'),
            big:ToString(),
            N.GetKMBCoins(2500000, 1000, '$'),
            N.GetKMBCoins(1999, 1000),
            N.GetKMBCoins(1.5e18, 1000, nil),
            tostring(N.GetKMBCoins(0/0, 1000)),
            N.GetKMBCoins(0/0, 1000, '$'),
        }, ' '))"),
        "-9,223,372,036,854,775,808 2 4 123,456,789,012,345,678,901 <-42> 123456789012345678901 $2.5M 1.9K "
        "1500Q nil $");
}

TEST_F(NumberUtilsLuaTest, LabelsTakeTheFormattedTexts)
{
    env.DoString("label:SetFormattedInteger(1234567)");
    EXPECT_EQ(label->text(), "1,234,567");
    env.DoString("label:SetFormattedInteger(-0.5)");
    EXPECT_EQ(label->text(), "0");
    env.DoString("label:SetFormattedBigInteger(B.Parse('1000000000000000000000'))");
    EXPECT_EQ(label->text(), "1,000,000,000,000,000,000,000");
    // 12345 / 1000 is 12.345. From ten upwards the decimal is dropped, which leaves 12K after the
    // prefix.
    env.DoString("label:SetKMBCoins(12345, 1000, 'x')");
    EXPECT_EQ(label->text(), "x12K");
    // NaN without a prefix has no text, so the label is emptied and does not keep the previous
    // x12K.
    env.DoString("label:SetKMBCoins(0/0, 1000)");
    EXPECT_EQ(label->text(), "");
}

TEST_F(NumberUtilsLuaTest, ErrorsReachTheScriptAsLuaErrors)
{
    // Each call runs under pcall and adds one "ok:message" line. The match keeps the first line of
    // the error, so a multi-line message stays one entry. The last call shows that a Lua string of
    // digits is refused, not converted to a number.
    const std::string errors = Eval(R"(
        local out = {}
        for _, f in ipairs({
            function() return N.GetFormattedInteger(1e30) end,
            function() return N.GetFormattedInteger(0/0) end,
            function() return N.GetKMBCoins(1/0, 1000) end,
            function() return N.GetFormattedInteger(B(1), '{0:N}') end,
            function() return B.Parse('12x') end,
            function() return N.GetFormattedInteger('12') end,
        }) do
            local ok, err = pcall(f)
            out[#out + 1] = tostring(ok) .. ':' .. (ok and '' or tostring(err):match('[^\n]*'))
        end
        return table.concat(out, '\n'))");
    EXPECT_NE(errors.find("false:"), std::string::npos);
    // With no "true:" entry, all six calls must have failed.
    EXPECT_EQ(errors.find("true:"), std::string::npos) << errors;
    EXPECT_NE(errors.find("too large or too small for an Int64"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Input string was not in a correct format"), std::string::npos) << errors;
    EXPECT_NE(errors.find("The value could not be parsed"), std::string::npos) << errors;
}

TEST_F(NumberUtilsLuaTest, ScriptsBuildBezierPathsAndTweenAlongThem)
{
    // Both the three-point and the four-point form yield 30 points. The last one is the end point,
    // while the first already has x above 0, so the start is not part of the path.
    EXPECT_EQ(Eval(R"(
        local path = CS.ExTween.BezierPath(V3(0, 0, 0), V3(0, 10, 0), V3(10, 0, 0))
        local cubic = CS.ExTween.BezierPath(V3(0, 0, 0), V3(0, 10, 0), V3(10, 10, 0), V3(10, 0, 0))
        local last = path[#path]
        return #path .. ' ' .. #cubic .. ' ' .. last.x .. ',' .. last.y .. ' ' .. tostring(path[1].x > 0))"),
              "30 30 10.0,0.0 true");
    // done and tween are globals because the C++ checks and a later chunk read them.
    env.DoString(R"(
        done = 0
        tween = CS.ExTween.DoBezier(coin, V3(0, 0, 0), V3(0, 4, 0), V3(8, 0, 0), 1,
                                    function() done = done + 1 end, CS.Platform.Ease.Linear)
    )");
    Frames(1, 0.5f);
    // Start and end both have y at 0, so a height above 0 halfway can only come from the control
    // point at y 4.
    EXPECT_GT(coin->position().y, 0);
    EXPECT_EQ(env.GetGlobal<int>("done"), 0);
    // This brings the ticked time to 1.5 against a duration of 1. The coin must rest exactly on
    // the end point, and the callback must have run once despite the extra time.
    Frames(2, 0.5f);
    EXPECT_EQ(coin->position(), (Vector3{8, 0, 0}));
    EXPECT_EQ(env.GetGlobal<int>("done"), 1);
    EXPECT_EQ(Eval("return tostring(tween:IsComplete())"), "true");
}

TEST_F(NumberUtilsLuaTest, ScriptsRunAndStopBezierMoves)
{
    Frames(1, 0.25f);
    env.DoString(R"(
        collected = 0
        local U = CS.CustomUtil
        U.DoCollectAnim(coin, V3(3, 3, 3), V3(0, 0, 0), 0, function() collected = collected + 1 end)
        same = U.Vector3Equal(V3(1, 1, 1), V3(1.001, 1, 1)) and U.FloatEqual(1, 1.001)
        U.DoCustomBezierAnim(coin, V3(9, 9, 9), V3(0, 0, 0), V3(1, 1, 1), V3(0, 0, 0), 1,
                             function() collected = collected + 10 end)
        U.StopBezierAnim()
    )");
    // No frame has run since the script, so the zero-length collect move called back at once. The
    // stopped move would have added 10, which makes the two callbacks easy to tell apart.
    EXPECT_EQ(env.GetGlobal<int>("collected"), 1);
    EXPECT_TRUE(env.GetGlobal<bool>("same"));
    const Vector3 stopped = coin->position();
    // Six frames of 0.25 give 1.5, longer than the stopped move's duration of 1, so a move that
    // survived the stop would show in the position or the counter.
    Frames(6, 0.25f);
    EXPECT_EQ(coin->position(), stopped);
    EXPECT_EQ(env.GetGlobal<int>("collected"), 1);
}

}  // namespace
