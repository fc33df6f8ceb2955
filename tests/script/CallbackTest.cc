// C++ actions handed to Lua: called from Lua, their errors as Lua errors, their captures given back
// on collection and at Dispose, a call after Dispose, and finalizers a script runs by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"

using Script::LuaEnv;
using Script::LuaException;
using Script::LuaFunction;

namespace
{

// Hands std::function<void()> values to a Lua VM as globals, properties and call arguments, then
// checks calls, errors and the release of captures. The helpers make either a counted action or
// one whose capture can be watched through a weak pointer. Each test opens its own LuaEnv, so Lua
// state is not shared between them.
struct Counter
{
    int calls = 0;
    std::function<void()> Action()
    {
        return [this] { ++calls; };
    }
};

// An action whose capture tells whether Lua still holds it.
std::function<void()> Holding(const std::shared_ptr<int>& token, int& calls)
{
    // The closure owns a share of the token, so a weak pointer expires once the last copy of the
    // closure is gone. The counter is held by reference and must outlive it.
    return [token, &calls] { ++calls; };
}

std::string Eval(LuaEnv& env, const std::string& text)
{
    return env.DoString(text).at(0).As<std::string>();
}

}  // namespace

TEST(Callback, LuaCallsTheActionWhereverItIsPushed)
{
    LuaEnv env;
    Counter counter;
    Script::ClassBinder<Counter>(env, "Counter").Property("Action", &Counter::Action);
    env.SetGlobal("counter", &counter);
    env.SetGlobal("action", counter.Action());
    // The Lua function stores its argument in a global and calls it twice; the extra arguments of
    // the second call are ignored.
    LuaFunction take =
        env.DoString("return function(f) kept = f; f(); f(1, 'ignored') end").at(0).As<LuaFunction>();

    take.Call(counter.Action());
    env.DoString("action(); counter.Action()");
    // Two calls from take, one through the global, one through the property, where counter.Action
    // reads the function and the parentheses call it.
    EXPECT_EQ(counter.calls, 4);
    // select('#') counts the results: the action returns no value at all, not a nil.
    EXPECT_EQ(Eval(env, "return type(kept) .. ' ' .. select('#', kept())"), "function 0");
    EXPECT_EQ(counter.calls, 5);

    // No action is nil, as Lua sees "no callback".
    env.SetGlobal("none", std::function<void()>());
    take = env.DoString("return function(f) return f == nil end").at(0).As<LuaFunction>();
    EXPECT_TRUE(take.Call<bool>(std::function<void()>()));
    EXPECT_EQ(Eval(env, "return tostring(none)"), "nil");
}

TEST(Callback, WhatTheActionThrowsIsALuaError)
{
    LuaEnv env;
    env.SetGlobal("fail", std::function<void()>([] { throw std::runtime_error("button broke"); }));

    EXPECT_EQ(Eval(env, "local ok, message = pcall(fail) return tostring(ok) .. ' ' .. message"),
              "false button broke");
    try
    {
        env.DoString("fail()");
        ADD_FAILURE() << "no error";
    }
    catch (const LuaException& e)
    {
        EXPECT_NE(std::string(e.what()).find("button broke"), std::string::npos) << e.what();
    }
}

TEST(Callback, CollectionAndDisposeGiveTheCaptureBack)
{
    LuaEnv env;
    int calls = 0;
    auto dropped = std::make_shared<int>(1);
    auto kept = std::make_shared<int>(2);
    std::weak_ptr<int> droppedWatch = dropped;
    std::weak_ptr<int> keptWatch = kept;
    env.SetGlobal("dropped", Holding(dropped, calls));
    env.SetGlobal("kept", Holding(kept, calls));
    // With the local shares gone, just the closures held by Lua keep the tokens alive.
    dropped.reset();
    kept.reset();
    LuaFunction fromLua = env.GetGlobal<LuaFunction>("kept");

    env.DoString("dropped = nil; kept = nil; collectgarbage(); collectgarbage()");
    EXPECT_TRUE(droppedWatch.expired());
    EXPECT_FALSE(keptWatch.expired());  // the C++ reference keeps the Lua function alive
    fromLua.Call();
    EXPECT_EQ(calls, 1);

    // Dispose frees the capture even though fromLua still refers to the function; calling that
    // handle then throws instead of reaching the closed VM.
    env.Dispose();
    EXPECT_TRUE(keptWatch.expired());
    try
    {
        fromLua.Call();
        ADD_FAILURE() << "no error";
    }
    catch (const LuaException& e)
    {
        EXPECT_STREQ(e.what(), LuaException::kDisposedMessage);
    }
    EXPECT_EQ(calls, 1);
}

TEST(Callback, AFinalizerRunByHandLeavesNothingToRunOrFreeTwice)
{
    LuaEnv env;
    int calls = 0;
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    env.SetGlobal("action", Holding(token, calls));
    token.reset();

    // The action's first upvalue is the userdata that holds it, and the script takes __gc from its
    // metatable. A foreign table is ignored, the second run on the slot finds nothing left, and
    // calling the emptied action does nothing and raises no error.
    EXPECT_EQ(Eval(env,
                   "local _, slot = debug.getupvalue(action, 1)\n"
                   "local gc = debug.getmetatable(slot).__gc\n"
                   "gc({}); gc(slot); gc(slot)\n"
                   "action()\n"
                   "return 'done'"),
              "done");
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(calls, 0);
    // The global still refers to the action, so the emptied slot survives this collection.
    env.DoString("collectgarbage(); collectgarbage()");
}
