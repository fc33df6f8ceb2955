// LuaEnv: VM creation, the require searcher for custom loaders, DoString, Tick and Dispose.
#include "kestrel/script/LuaEnv.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/ClassRegistry.h"
#include "kestrel/script/LuaAllocator.h"
#include "kestrel/script/LuaBoundary.h"

namespace Script
{

namespace
{

// Runs step as a protected call with no arguments or results and throws its Lua error as a C++
// exception. A Lua error jumps straight out of step, so the steps given here create no objects
// that need a destructor.
template <class F>
void Run(lua_State* L, F& step)
{
    int status = Boundary::Protect(L, 0, 0, step);
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, false);
    }
}

// The searcher for the custom loaders (package.searchers[2]): returns the loaded chunk and its
// name, or a message saying no loader had the module.
int SearchLoaders(lua_State* L)
{
    // Raises for a non-string argument while no C++ object is alive. A number is turned into a
    // string in place, so the later lua_tolstring has nothing to convert.
    luaL_checkstring(L, 1);
    return Boundary::CallCpp(
        L,
        [](lua_State* L) -> int
        {
            std::vector<LuaState::Loader>& loaders = LuaState::From(L)->Loaders();
            size_t len = 0;
            const char* requested = lua_tolstring(L, 1, &len);
            // By index: a loader may add loaders.
            for (size_t i = 0; i < loaders.size(); ++i)
            {
                // Each loader gets a fresh copy, so a loader that rewrites the name and then
                // declines does not change what the next one sees.
                std::string name(requested, len);
                // Called through a copy: if the loader adds another, the vector may reallocate and
                // destroy the function object that is still running.
                LuaState::Loader loader = loaders[i];
                std::optional<std::vector<uint8_t>> bytes = loader(name);
                if (!bytes)
                {
                    continue;
                }
                std::string chunkName = "@" + name;
                // lua_load reports failures by status; it does not raise.
                if (luaL_loadbufferx(L, reinterpret_cast<const char*>(bytes->data()), bytes->size(),
                                     chunkName.c_str(), "bt") != LUA_OK)
                {
                    // A chunk that was found but does not load ends the search with its error;
                    // later loaders are not asked.
                    return Boundary::kRaiseTop;
                }
                auto pushName = [&name](lua_State* L) noexcept -> int
                {
                    lua_pushlstring(L, name.data(), name.size());
                    return 1;
                };
                // The two results are the chunk and, above it, the name; require passes that name
                // to the chunk as its second argument.
                return Boundary::Protect(L, 0, 1, pushName) == LUA_OK ? 2 : Boundary::kRaiseTop;
            }
            auto pushMessage = [](lua_State* L) noexcept -> int
            {
                lua_pushfstring(L, "no custom loader has '%s'", lua_tostring(L, 1));
                return 1;
            };
            lua_pushvalue(L, 1);
            return Boundary::Protect(L, 1, 1, pushMessage) == LUA_OK ? 1 : Boundary::kRaiseTop;
        });
}

// What luaL_newstate would install beside its allocator: a panic that reports the error (an error
// outside any protected call; the VM cannot go on), and warnings that are off until a script
// sends "@on".
int Panic(lua_State* L)
{
    const char* message = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n",
                 message != nullptr ? message : "error object is not a string");
    std::fflush(stderr);
    // Returning from a panic function makes Lua abort the process, hence the flush before it.
    return 0;
}

struct Warnings
{
    bool on = false;
    bool continuing = false;
};

// Lua may send one warning in pieces: warn("a", "b") arrives as "a" with toContinue set, then "b"
// without, and prints "Lua warning: a" followed by "b" and a newline. Only a one-piece message
// starting with '@' is a control message, and unknown ones are dropped.
void Warn(void* ud, const char* message, int toContinue)
{
    auto* state = static_cast<Warnings*>(ud);
    if (!state->continuing && !toContinue && message[0] == '@')
    {
        if (std::strcmp(message, "@on") == 0)
        {
            state->on = true;
        }
        else if (std::strcmp(message, "@off") == 0)
        {
            state->on = false;
        }
        return;
    }
    if (state->on)
    {
        std::fprintf(stderr, "%s%s%s", state->continuing ? "" : "Lua warning: ", message,
                     toContinue ? "" : "\n");
        std::fflush(stderr);
    }
    // Tracked even while warnings are off, so that the last piece of warn("x", "@on") is not
    // mistaken for a control message.
    state->continuing = toContinue != 0;
}

}  // namespace

LuaEnv::LuaEnv()
{
    auto allocator = std::make_unique<LuaAllocator>();
    lua_State* L = lua_newstate(&LuaAllocator::Allocate, allocator.get());
    if (L == nullptr)
    {
        throw LuaException("not enough memory");
    }
    lua_atpanic(L, &Panic);
    // From here m_State owns the VM and its allocator, so if a later step throws, destroying this
    // member closes the VM.
    m_State = std::make_shared<LuaState>(L, std::move(allocator));
    auto open = [](lua_State* L) noexcept -> int
    {
        // The warning switch lives in the VM's own memory, as long as the VM does.
        static const char kWarningsKey = 0;
        auto* warnings = new (lua_newuserdatauv(L, sizeof(Warnings), 0)) Warnings{};
        // The registry entry keeps the userdata from being collected while Warn holds a raw
        // pointer to it.
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kWarningsKey);
        lua_setwarnf(L, &Warn, warnings);
        luaL_openlibs(L);
        // package.searchers: preload, the custom loaders, then Lua's file searchers.
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "searchers");
        // Moves from the top down so that no searcher is overwritten before it is copied: with
        // four, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
        for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i >= 2; --i)
        {
            lua_rawgeti(L, -1, i);
            lua_rawseti(L, -2, i + 1);
        }
        lua_pushcfunction(L, &SearchLoaders);
        lua_rawseti(L, -2, 2);
        lua_pop(L, 2);
        return 0;
    };
    Run(L, open);
    m_State->Classes().Open(L);
    m_Globals = Globals();
}

LuaEnv::~LuaEnv()
{
    Dispose();
}

void LuaEnv::AddLoader(Loader loader)
{
    if (!loader)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("loader");
    }
    // Used for its check: adding a loader to a disposed VM throws.
    LuaState::Entry entry(m_State);
    m_State->Loaders().push_back(std::move(loader));
}

void LuaEnv::AddBuildin(const std::string& name, lua_CFunction opener)
{
    if (opener == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("opener");
    }
    LuaState::Entry entry(m_State);
    auto step = [&name, opener](lua_State* L) noexcept -> int
    {
        luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
        lua_pushcfunction(L, opener);
        // A second opener under the same name replaces the first.
        lua_setfield(L, -2, name.c_str());
        return 0;
    };
    Run(entry.L(), step);
}

void LuaEnv::RemoveFileSearchers()
{
    LuaState::Entry entry(m_State);
    auto step = [](lua_State* L) noexcept -> int
    {
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "searchers");
        // Clears from the end so the list never has a hole: of five searchers, 5, 4 and 3 go. A
        // repeated call finds two and does nothing.
        for (lua_Integer i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i > 2; --i)
        {
            lua_pushnil(L);
            lua_rawseti(L, -2, i);
        }
        return 0;
    };
    Run(entry.L(), step);
}

std::vector<LuaValue> LuaEnv::DoString(std::string_view text, const std::string& chunkName,
                                       const LuaTable& env)
{
    LuaState::Entry entry(m_State);
    lua_State* L = entry.L();
    // A registry reference has meaning only in its own VM; in another it could name an unrelated
    // object.
    if (!env.IsNil() && env.State() != m_State.get())
    {
        throw VEX::Kestrel::Core::ArgumentException("The environment table belongs to another Lua VM.",
                                                    "env");
    }
    int msgh = Boundary::PushMessageHandler(L, 3);
    int status = luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t");
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, false);
    }
    if (!env.IsNil())
    {
        env.PushTo(L);
        // The first upvalue of a loaded chunk is its _ENV. On success the table is popped; on
        // failure it stays and must be removed so that the chunk is on top for lua_pcall.
        if (lua_setupvalue(L, -2, 1) == nullptr)
        {
            lua_pop(L, 1);
        }
    }
    status = lua_pcall(L, 0, LUA_MULTRET, msgh);
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, true);
    }
    // The call replaces the chunk with its results, just above the handler: with msgh at 1 and a
    // top of 4 there are three, at 2 to 4. They are read before entry restores the stack.
    int count = lua_gettop(L) - msgh;
    std::vector<LuaValue> results;
    results.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i)
    {
        results.push_back(LuaValue::FromStack(L, msgh + i));
    }
    return results;
}

void LuaEnv::Tick()
{
    LuaState::Entry entry(m_State);
    // Drained before the collector step, so that objects these references held can already be
    // found unreachable.
    m_State->DrainReleasedRefs();
    lua_gc(entry.L(), LUA_GCSTEP, 0);
}

void LuaEnv::Dispose()
{
    // Dropped while the VM is still open, so its registry slot can be released normally. With the
    // cache empty, a later Globals() reaches Entry and throws.
    m_Globals = LuaTable();
    m_State->Close();
}

LuaTable LuaEnv::Globals() const
{
    if (!m_Globals.IsNil())
    {
        return m_Globals;
    }
    LuaState::Entry entry(m_State);
    lua_rawgeti(entry.L(), LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    return LuaTable::FromStack(entry.L(), -1);
}

}  // namespace Script
