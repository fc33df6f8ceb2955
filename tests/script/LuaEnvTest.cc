// LuaEnv: running text, errors with tracebacks, require loaders, built-in modules, globals,
// references after Dispose and Dispose requested from inside Lua.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "support/ErrorOf.h"

using Script::LuaEnv;
using Script::LuaException;
using Script::LuaFunction;
using Script::LuaTable;
using Script::LuaValue;

namespace
{

// Loaders return script text as bytes; this copies it unchanged, with no terminator added.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The message of the Lua error running text raises.
std::string DoStringError(LuaEnv& env, const std::string& text)
{
    return KestrelTest::ErrorOf<LuaException>([&] { env.DoString(text); });
}

}  // namespace

TEST(LuaEnv, DoStringReturnsEveryResult)
{
    LuaEnv env;
    // The nil in the middle keeps its place, so the values after it are still found at 5 and 6.
    std::vector<LuaValue> r = env.DoString("return 42, 2.5, 'text', true, nil, {1, 2}, print");
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[0].As<int>(), 42);
    EXPECT_EQ(r[1].As<double>(), 2.5);
    EXPECT_EQ(r[2].As<std::string>(), "text");
    EXPECT_TRUE(r[3].As<bool>());
    EXPECT_TRUE(r[4].IsNil());
    // An optional turns nil into an empty value, which lets a caller ask for something that may be
    // missing.
    EXPECT_FALSE(r[4].As<std::optional<int>>().has_value());
    EXPECT_EQ(r[5].Type(), LUA_TTABLE);
    EXPECT_EQ(r[5].As<LuaTable>().Length(), 2);
    EXPECT_EQ(r[6].Type(), LUA_TFUNCTION);
    // A conversion that does not fit throws a cast exception from C++, not a LuaException.
    EXPECT_THROW(r[2].As<int>(), VEX::Kestrel::Core::InvalidCastException);
    // A chunk without a return gives an empty vector, not a single nil.
    EXPECT_TRUE(env.DoString("local x = 1").empty());
}

TEST(LuaEnv, RuntimeErrorCarriesMessageAndTraceback)
{
    LuaEnv env;
    try
    {
        env.DoString("local function inner() error('boom') end\nlocal function outer() inner() end\nouter()",
                     "chunk");
        FAIL() << "no error";
    }
    catch (const LuaException& e)
    {
        EXPECT_STREQ(e.what(), "[string \"chunk\"]:1: boom");
        std::string tb = e.Traceback();
        // rfind with position 0 can match only at the start, so this checks the prefix.
        EXPECT_EQ(tb.rfind("stack traceback:", 0), 0u) << tb;
        EXPECT_NE(tb.find("'inner'"), std::string::npos) << tb;
        EXPECT_NE(tb.find("in local 'outer'"), std::string::npos) << tb;
    }
}

TEST(LuaEnv, ErrorObjectsBecomeText)
{
    LuaEnv env;
    // A table with __tostring supplies its own text, one without it gets a fixed description, and
    // level 0 keeps Lua from putting the position before the message.
    EXPECT_EQ(DoStringError(env, "error(setmetatable({}, {__tostring = function() return 'custom' end}))"),
              "custom");
    EXPECT_EQ(DoStringError(env, "error({})"), "(error object is a table value)");
    EXPECT_EQ(DoStringError(env, "error('plain', 0)"), "plain");
}

TEST(LuaEnv, SyntaxErrorHasMessageOnly)
{
    LuaEnv env;
    try
    {
        env.DoString("local = 1", "broken");
        FAIL() << "no error";
    }
    catch (const LuaException& e)
    {
        EXPECT_NE(std::string(e.what()).find("[string \"broken\"]:1:"), std::string::npos) << e.what();
        // The chunk never started to run, so there is no stack to describe.
        EXPECT_TRUE(e.Traceback().empty());
    }
}

TEST(LuaEnv, DoStringRefusesPrecompiledChunks)
{
    LuaEnv env;
    // string.dump gives a binary chunk. std::string keeps its length, so zero bytes in it do not
    // cut it short.
    std::string bytecode =
        env.DoString("return string.dump(function() return 1 end)").at(0).As<std::string>();
    EXPECT_NE(DoStringError(env, bytecode).find("attempt to load a binary chunk"), std::string::npos);
}

TEST(LuaEnv, DoStringRunsInTheGivenEnvironment)
{
    LuaEnv env;
    LuaTable sandbox = env.DoString("return { value = 7 }").at(0).As<LuaTable>();
    // The table takes the place of the globals for this chunk: value is read as 7, multiplied by 6
    // and written back as 42, and the real global stays nil.
    EXPECT_EQ(env.DoString("value = value * 6; return value", "sandboxed", sandbox).at(0).As<int>(), 42);
    EXPECT_EQ(sandbox.Get<int>("value"), 42);
    EXPECT_FALSE(env.GetGlobal<std::optional<int>>("value").has_value());

    LuaEnv other;
    // A table belongs to the VM that made it. Passing it to another one is refused before the
    // chunk runs.
    LuaTable foreign = other.DoString("return {}").at(0).As<LuaTable>();
    EXPECT_THROW(env.DoString("return 1", "chunk", foreign), VEX::Kestrel::Core::ArgumentException);
}

TEST(LuaEnv, GlobalsAsTypedFunctionsTablesAndValues)
{
    LuaEnv env;
    env.DoString("function Add(a, b) return a + b end\nConfig = { name = 'kestrel' }\nCount = 3");
    // The Lua function is wrapped in a C++ signature, so arguments and result are converted on
    // each call.
    auto add = env.GetGlobal<std::function<int(int, int)>>("Add");
    ASSERT_TRUE(add);
    EXPECT_EQ(add(2, 3), 5);
    EXPECT_EQ(env.GetGlobal<LuaFunction>("Add").Call<int>(10, 20), 30);
    EXPECT_EQ(env.GetGlobal<LuaTable>("Config").Get<std::string>("name"), "kestrel");
    EXPECT_EQ(env.GetGlobal<int>("Count"), 3);

    // Missing globals read as empty.
    EXPECT_FALSE(env.GetGlobal<std::function<void(float)>>("Missing"));
    EXPECT_FALSE(env.GetGlobal<LuaFunction>("Missing"));
    EXPECT_TRUE(env.GetGlobal<LuaTable>("Missing").IsNil());
    // Missing and mistyped are different: nil becomes an empty function, but Count holds the
    // number 3 and so throws.
    EXPECT_THROW(env.GetGlobal<LuaFunction>("Count"), VEX::Kestrel::Core::InvalidCastException);

    env.SetGlobal("FromCpp", std::string("set"));
    env.SetGlobal("Number", 12.5);
    EXPECT_EQ(env.DoString("return FromCpp .. Number").at(0).As<std::string>(), "set12.5");
}

TEST(LuaEnv, TableAccessHonoursMetamethodsAndReportsTheirErrors)
{
    LuaEnv env;
    // The table is empty, so each lookup goes to __index and each new key to __newindex. Access
    // that bypassed metamethods would find nothing and write without an error.
    LuaTable t = env.DoString(
                        "return setmetatable({}, {__index = function(_, k) return k .. '!' end,"
                        " __newindex = function() error('read-only') end})")
                     .at(0)
                     .As<LuaTable>();
    EXPECT_EQ(t.Get<std::string>("hi"), "hi!");
    try
    {
        // The error raised inside __newindex reaches C++ as a LuaException with a traceback, just
        // like one from DoString.
        t.Set("x", 1);
        FAIL() << "no error";
    }
    catch (const LuaException& e)
    {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos);
        EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
    }
}

// Gives each test a directory with two scripts. Common/Main.lua exists both here and in
// ScriptLoader with different results, so the returned text tells who served it; Other.lua exists
// only on disk.
class LuaEnvLoaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time from sharing or
        // deleting each other's files.
        m_Dir = std::filesystem::temp_directory_path() /
                ("kestrel_script_loaders_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir / "Common");
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // script asks for it.
        std::ofstream(m_Dir / "Common" / "Main.lua") << "return 'from disk'";
        std::ofstream(m_Dir / "Other.lua") << "return 'other from disk'";
    }

    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    void PointPathAtDisk(LuaEnv& env)
    {
        // Replaces the whole search path. require puts the module name in place of the question
        // mark with dots turned into directory separators, so Common.Main leads to Common/Main.lua
        // under m_Dir.
        env.GetGlobal<LuaTable>("package").Set("path", (m_Dir / "?.lua").string());
    }

    std::filesystem::path m_Dir;
};

// The deployment's loader: module a.b is the script "a/b.lua".
std::optional<std::vector<uint8_t>> ScriptLoader(std::string& name)
{
    for (char& c : name)
    {
        if (c == '.')
        {
            c = '/';
        }
    }
    // name is a reference, so the caller sees the rewrite: Common.Main becomes Common/Main and
    // then Common/Main.lua.
    name += ".lua";
    if (name == "Common/Main.lua")
    {
        return Bytes("return 'from loader', ...");
    }
    if (name == "Common/Broken.lua")
    {
        return Bytes("local x = 1\nerror('broken module')");
    }
    if (name == "Common/BadSyntax.lua")
    {
        return Bytes("return +");
    }
    // An empty optional means the loader declines. By now name has been rewritten, for example to
    // Other.lua, but the search goes on with the module name the script asked for.
    return std::nullopt;
}

TEST_F(LuaEnvLoaders, FileSearchersFindScriptsOnDiskWithoutALoader)
{
    LuaEnv env;
    PointPathAtDisk(env);
    EXPECT_EQ(env.DoString("return require('Common.Main')").at(0).As<std::string>(), "from disk");
}

TEST_F(LuaEnvLoaders, CustomLoaderComesBeforeTheFileSearchers)
{
    LuaEnv env;
    PointPathAtDisk(env);
    env.AddLoader(&ScriptLoader);
    std::vector<LuaValue> r = env.DoString("return require('Common.Main')");
    EXPECT_EQ(r.at(0).As<std::string>(), "from loader");
    // The loader data is the rewritten name, which also names the chunk.
    EXPECT_EQ(r.at(1).As<std::string>(), "Common/Main.lua");
    // The rewritten name appears as it is, without the [string "..."] form that DoString's chunk
    // names get.
    EXPECT_EQ(DoStringError(env, "require('Common.Broken')"), "Common/Broken.lua:2: broken module");
    EXPECT_NE(DoStringError(env, "require('Common.BadSyntax')").find("Common/BadSyntax.lua:1:"),
              std::string::npos);
    // What no loader has goes on to the file searchers.
    EXPECT_EQ(env.DoString("return require('Other')").at(0).As<std::string>(), "other from disk");
}

TEST_F(LuaEnvLoaders, LoadersAreAskedInOrderAndMayDecline)
{
    LuaEnv env;
    std::vector<std::string> asked;
    env.AddLoader(
        [&](std::string& name) -> std::optional<std::vector<uint8_t>>
        {
            asked.push_back("first:" + name);
            // Declining passes the request to the next loader, which gets the same name.
            return std::nullopt;
        });
    env.AddLoader(
        [&](std::string& name) -> std::optional<std::vector<uint8_t>>
        {
            asked.push_back("second:" + name);
            return Bytes("return 2");
        });
    EXPECT_EQ(env.DoString("return require('mod')").at(0).As<int>(), 2);
    EXPECT_EQ(asked, (std::vector<std::string>{"first:mod", "second:mod"}));
}

TEST_F(LuaEnvLoaders, WithoutFileSearchersOnlyLoadersAndPreloadServe)
{
    LuaEnv env;
    PointPathAtDisk(env);
    env.AddLoader(&ScriptLoader);
    // The path still points at the directory and Other.lua is there, so the failure below can only
    // come from the searchers being gone.
    env.RemoveFileSearchers();
    EXPECT_EQ(env.DoString("return require('Common.Main')").at(0).As<std::string>(), "from loader");
    std::string error = DoStringError(env, "require('Other')");
    EXPECT_NE(error.find("module 'Other' not found"), std::string::npos) << error;
    EXPECT_NE(error.find("no custom loader has 'Other'"), std::string::npos) << error;
    // Lua's file searchers add a "no file" line for each path they try; its absence shows that
    // they were not asked.
    EXPECT_EQ(error.find("no file"), std::string::npos) << error;
}

TEST_F(LuaEnvLoaders, ALoaderThatThrowsFailsTheRequire)
{
    LuaEnv env;
    // The C++ exception has to become a Lua error on its way through require. Its message arrives
    // unchanged, and the VM still runs text afterwards.
    env.AddLoader([](std::string&) -> std::optional<std::vector<uint8_t>>
                  { throw VEX::Kestrel::Core::IOException("cannot read the script"); });
    EXPECT_EQ(DoStringError(env, "require('anything')"), "cannot read the script");
    EXPECT_EQ(env.DoString("return 1").at(0).As<int>(), 1);
}

int s_OpenerCalls = 0;

// Follows the Lua C convention: the new table is left on the stack and 1 is returned as the number
// of results. At lua_setfield the integer is on top, so the table is at -2.
int OpenCounter(lua_State* L)
{
    ++s_OpenerCalls;
    lua_newtable(L);
    lua_pushinteger(L, s_OpenerCalls);
    lua_setfield(L, -2, "opened");
    return 1;
}

TEST(LuaEnv, BuiltinModulesOpenOnceThroughRequire)
{
    // The counter is static, so a repeated run in the same process would start from the old count
    // without this.
    s_OpenerCalls = 0;
    LuaEnv env;
    // Registering does not open the module. The first require calls the opener and later ones
    // return the stored table, so opened stays 1.
    env.AddBuildin("counter", &OpenCounter);
    EXPECT_EQ(s_OpenerCalls, 0);
    EXPECT_TRUE(env.DoString("return require('counter') == require('counter')").at(0).As<bool>());
    EXPECT_EQ(s_OpenerCalls, 1);
    EXPECT_EQ(env.DoString("return require('counter').opened").at(0).As<int>(), 1);
    EXPECT_THROW(env.AddBuildin("null", nullptr), VEX::Kestrel::Core::ArgumentNullException);
}

TEST(LuaEnv, ReferencesDroppedOnAnotherThreadAreReleasedByTick)
{
    LuaEnv env;
    // The finalizer sets the flag, which makes it visible whether a reference still keeps the
    // table alive.
    env.DoString("collected = false\nholder = setmetatable({}, {__gc = function() collected = true end})");
    LuaValue held = env.GetGlobal<LuaValue>("holder");
    // This removes Lua's own reference; from here on only held keeps the table from being
    // collected.
    env.DoString("holder = nil; collectgarbage()");
    EXPECT_FALSE(env.GetGlobal<bool>("collected"));

    // The reference moves into the thread and is dropped there; join makes sure that has happened
    // before the next check. The lambda must be mutable to assign to its capture.
    std::thread([moved = std::move(held)]() mutable { moved = LuaValue(); }).join();
    env.DoString("collectgarbage()");
    EXPECT_FALSE(env.GetGlobal<bool>("collected")) << "released before the VM's own thread could do it";
    // Tick runs on the VM's thread and carries out the release left waiting. The collection after
    // it can then finalize the table.
    env.Tick();
    env.DoString("collectgarbage()");
    EXPECT_TRUE(env.GetGlobal<bool>("collected"));
}

TEST(LuaEnv, ReferencesDroppedOnTheVmThreadAreReleasedAtOnce)
{
    LuaEnv env;
    env.DoString("collected = false\nholder = setmetatable({}, {__gc = function() collected = true end})");
    {
        // The inner scope ends the reference on the VM's own thread, so the next collection
        // finalizes the table with no Tick in between.
        LuaValue held = env.GetGlobal<LuaValue>("holder");
        env.DoString("holder = nil; collectgarbage()");
        EXPECT_FALSE(env.GetGlobal<bool>("collected"));
    }
    env.DoString("collectgarbage()");
    EXPECT_TRUE(env.GetGlobal<bool>("collected"));
}

TEST(LuaEnv, TickRunsIncrementalCollection)
{
    LuaEnv env;
    // With automatic collection stopped, only Tick's steps can free the garbage.
    env.DoString("collectgarbage('stop'); local g = {} for i = 1, 20000 do g[i] = {i} end");
    double before = env.DoString("return collectgarbage('count')").at(0).As<double>();
    for (int i = 0; i < 1000; ++i)
    {
        // The 20000 tables became unreachable when the chunk ended. The test asks only that memory
        // went down, not that a full cycle finished.
        env.Tick();
    }
    double after = env.DoString("return collectgarbage('count')").at(0).As<double>();
    EXPECT_LT(after, before);
}

TEST(LuaEnv, ReferencesFailCleanlyAfterDispose)
{
    LuaEnv env;
    // One of each kind of reference is taken while the VM is open, including the std::function and
    // Delegate made from the same Lua function, because each must report the disposal by itself.
    LuaFunction f = env.DoString("return function() return 1 end").at(0).As<LuaFunction>();
    std::function<int()> fn = f;
    VEX::Kestrel::Core::Delegate<int()> delegate = f;
    LuaTable t = env.DoString("return {x = 1}").at(0).As<LuaTable>();
    LuaValue v = env.DoString("return 'text'").at(0);
    EXPECT_EQ(fn(), 1);

    env.Dispose();
    EXPECT_TRUE(env.IsDisposed());
    EXPECT_FALSE(f.IsAlive());
    // Runs one use and expects the disposed message. ADD_FAILURE does not end the test, so a use
    // that fails to throw does not hide the results of those after it.
    auto expectDisposed = [](const std::function<void()>& use)
    {
        try
        {
            use();
            ADD_FAILURE() << "no error";
        }
        catch (const LuaException& e)
        {
            EXPECT_STREQ(e.what(), LuaException::kDisposedMessage);
        }
    };
    expectDisposed([&] { f.Call<int>(); });
    expectDisposed([&] { fn(); });
    expectDisposed([&] { delegate(); });
    expectDisposed([&] { t.Get<int>("x"); });
    expectDisposed([&] { t.Set("x", 2); });
    expectDisposed([&] { t.Length(); });
    expectDisposed([&] { v.As<std::string>(); });
    expectDisposed([&] { env.DoString("return 1"); });
    expectDisposed([&] { env.GetGlobal<int>("x"); });
    expectDisposed([&] { env.Tick(); });
    // A second Dispose must do nothing; an exception here would fail the test.
    env.Dispose();
}

TEST(LuaEnv, ReferencesOutliveTheEnvObject)
{
    // Declared outside the inner scope so that it lives longer than env. Both the call and the
    // later destruction of f happen when the LuaEnv no longer exists.
    LuaFunction f;
    {
        LuaEnv env;
        f = env.DoString("return function() return 1 end").at(0).As<LuaFunction>();
    }
    EXPECT_THROW(f.Call<int>(), LuaException);
}

namespace
{

// The bound functions take no arguments, so they find the VM through s_Env, which must be set
// before a script calls DisposeVm.
struct VmHost
{
    static LuaEnv* s_Env;
    static bool s_Marked;
    static void DisposeVm() { s_Env->Dispose(); }
    static void Mark() { s_Marked = true; }
};
LuaEnv* VmHost::s_Env = nullptr;
bool VmHost::s_Marked = false;

}  // namespace

TEST(LuaEnv, DisposeFromInsideLuaClosesOnceTheCallReturns)
{
    LuaEnv env;
    Script::ClassBinder<VmHost>(env, "VmHost")
        .Static("DisposeVm", &VmHost::DisposeVm)
        .Static("Mark", &VmHost::Mark);
    VmHost::s_Env = &env;
    VmHost::s_Marked = false;
    LuaFunction f = env.DoString("return function() return 1 end").at(0).As<LuaFunction>();
    // Dispose is called while Lua is still running this chunk, so closing has to wait. Mark still
    // runs after it, and the VM is closed by the time DoString returns.
    env.DoString("CS.VmHost.DisposeVm(); CS.VmHost.Mark()");
    EXPECT_TRUE(VmHost::s_Marked);
    EXPECT_TRUE(env.IsDisposed());
    EXPECT_THROW(f.Call<int>(), LuaException);
}
