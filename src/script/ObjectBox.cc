// ObjectBox: identity cache, lookup of members along the base chain, finalization.
#include "kestrel/script/ObjectBox.h"

#include <new>

namespace Script
{

namespace
{

// Key under which a bound class's metatable holds its ClassInfo (a light userdata).
const char kClassKey = 0;

}  // namespace

// Returns null for anything but a userdata whose metatable carries the tag from TagMetatable, so
// userdata of other libraries is never cast to ObjectBox. Raises no error itself; callers do.
ObjectBox* ObjectBox::At(lua_State* L, int idx)
{
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx))
    {
        return nullptr;
    }
    bool ours = lua_rawgetp(L, -1, &kClassKey) == LUA_TLIGHTUSERDATA;
    // Drops the metatable and the tag before idx is used again, so a negative idx still means the
    // same slot.
    lua_pop(L, 2);
    return ours ? static_cast<ObjectBox*>(lua_touserdata(L, idx)) : nullptr;
}

// Expects the metatable on top of the stack and leaves it there.
void ObjectBox::TagMetatable(lua_State* L, const ClassInfo* cls)
{
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_rawsetp(L, -2, &kClassKey);
}

// Leaves exactly one userdata on the stack: the cached box for key, or a new one that takes its
// place in the cache.
ObjectBox* ObjectBox::Push(lua_State* L, const ClassInfo* cls, void* p, const void* key)
{
    luaL_checkstack(L, 4, "pushing an object");
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->cache);
    if (lua_rawgetp(L, -1, key) == LUA_TUSERDATA)
    {
        ObjectBox* box = static_cast<ObjectBox*>(lua_touserdata(L, -1));
        // Reuse the userdata unless its object is gone or it knows the object as a less derived
        // class than this push does.
        if (box->Get() != nullptr && box->cls->IsA(cls))
        {
            lua_remove(L, -2);
            return box;
        }
    }
    // Removes the nil or the unusable box, leaving the cache table on top.
    lua_pop(L, 1);
    void* mem = lua_newuserdatauv(L, sizeof(ObjectBox), 0);
    ObjectBox* box = new (mem) ObjectBox{cls, p, {}, {}, false};
    // The metatable (with __gc) goes on before anything else can raise.
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->metatable);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    // Overwrites an outdated entry. Lua variables holding the former box keep it, as a userdata
    // distinct from this one.
    lua_rawsetp(L, -3, key);
    lua_remove(L, -2);
    return box;
}

// Walks from the object's own class to its bases, methods before getters in each, so a derived
// member hides a base one. Methods are returned even when the object is gone.
int ObjectBox::Index(lua_State* L)
{
    ObjectBox* box = At(L, 1);
    if (box == nullptr)
    {
        return luaL_argerror(L, 1, "bound object expected");
    }
    for (const ClassInfo* c = box->cls; c != nullptr; c = c->base)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->methods);
        lua_pushvalue(L, 2);
        if (lua_rawget(L, -2) != LUA_TNIL)
        {
            return 1;
        }
        lua_pop(L, 2);
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->getters);
        lua_pushvalue(L, 2);
        if (lua_rawget(L, -2) != LUA_TNIL)
        {
            // A destroyed object's fields and properties read as nil.
            if (box->Get() == nullptr)
            {
                return 0;
            }
            lua_pushvalue(L, 1);
            lua_call(L, 1, 1);
            return 1;
        }
        lua_pop(L, 2);
    }
    // A second pass, so a method or getter of a base class wins over an indexer of a derived one.
    // Only the nearest indexer is asked.
    for (const ClassInfo* c = box->cls; c != nullptr; c = c->base)
    {
        if (c->indexer != LUA_NOREF)
        {
            if (box->Get() == nullptr)
            {
                return 0;
            }
            lua_rawgeti(L, LUA_REGISTRYINDEX, c->indexer);
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 2);
            lua_call(L, 2, 1);
            return 1;
        }
    }
    return 0;
}

int ObjectBox::NewIndex(lua_State* L)
{
    ObjectBox* box = At(L, 1);
    if (box == nullptr)
    {
        return luaL_argerror(L, 1, "bound object expected");
    }
    // Notes a getter met on the way, to tell a read-only member from an unknown one.
    bool readable = false;
    for (const ClassInfo* c = box->cls; c != nullptr; c = c->base)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->setters);
        lua_pushvalue(L, 2);
        if (lua_rawget(L, -2) != LUA_TNIL)
        {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
        lua_pop(L, 2);
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->getters);
        lua_pushvalue(L, 2);
        // Once readable is true the rawget is skipped and the key stays on the stack. rawget swaps
        // the key for the value, so two slots are popped either way.
        readable = readable || lua_rawget(L, -2) != LUA_TNIL;
        lua_pop(L, 2);
    }
    // A member with a getter but no setter skips the indexers and ends in the read-only error.
    for (const ClassInfo* c = box->cls; c != nullptr && !readable; c = c->base)
    {
        if (c->newIndexer != LUA_NOREF)
        {
            lua_rawgeti(L, LUA_REGISTRYINDEX, c->newIndexer);
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 2);
            lua_pushvalue(L, 3);
            lua_call(L, 3, 0);
            return 0;
        }
    }
    // lua_tostring would convert a number key in place, so other key types are named by type:
    // obj[5] = 1 reports 'number'.
    const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
    if (readable)
    {
        return luaL_error(L, "member '%s' of '%s' is read-only", name, box->cls->name.c_str());
    }
    return luaL_error(L, "'%s' has no member '%s'", box->cls->name.c_str(), name);
}

// Lua frees the userdata's memory without running C++ destructors, so the box's holds on its
// object are released here.
int ObjectBox::Gc(lua_State* L)
{
    ObjectBox* box = At(L, 1);
    if (box != nullptr)
    {
        // Left as an empty box rather than destroyed: a resurrected userdata then reads as gone.
        box->ptr = nullptr;
        box->owner.reset();
        box->engineObject.Reset();
    }
    return 0;
}

// Works on a gone object too, printing "Name: null" instead of an address.
int ObjectBox::ToString(lua_State* L)
{
    ObjectBox* box = At(L, 1);
    if (box == nullptr)
    {
        return luaL_argerror(L, 1, "bound object expected");
    }
    void* p = box->Get();
    if (p == nullptr)
    {
        lua_pushfstring(L, "%s: null", box->cls->name.c_str());
    }
    else
    {
        lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), p);
    }
    return 1;
}

}  // namespace Script
