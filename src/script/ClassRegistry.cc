// ClassRegistry: builds the metatables, member tables, overload sets and the namespace tables.
#include "kestrel/script/ClassRegistry.h"

#include <string_view>

#include "kestrel/script/LuaBoundary.h"
#include "kestrel/script/ObjectBox.h"

namespace Script
{

namespace
{

// Runs step as a protected call with the top nargs stack values as its arguments and no results,
// so steps hand data back through captured variables. A failing status becomes a C++ exception,
// which is why callers update their C++ maps only after Run returns.
template <class F>
void Run(lua_State* L, int nargs, F& step)
{
    int status = Boundary::Protect(L, nargs, 0, step);
    if (status != LUA_OK)
    {
        throw Boundary::PopError(L, status, false);
    }
}

// Calls the overload of its set (upvalue 1) that takes as many arguments as were given, not
// counting `skip` (upvalue 3) leading ones (the class table for constructors).
int Dispatch(lua_State* L)
{
    // For constructors skip is 1, because __call passes the class table ahead of the script's own
    // arguments. Foo(1, "a") arrives with three values, so n is 2.
    int skip = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
    int n = lua_gettop(L) - skip;
    if (n < 0 || lua_rawgeti(L, lua_upvalueindex(1), n) != LUA_TFUNCTION)
    {
        return luaL_error(L, "no overload of '%s' takes %d argument(s)", lua_tostring(L, lua_upvalueindex(2)),
                          n);
    }
    // The overload moves below its arguments. With skip 1 the stack fn, class, a, b rotates to fn,
    // a, b, class, and the pop drops the class table, leaving what lua_call expects.
    lua_insert(L, 1);
    if (skip > 0)
    {
        lua_rotate(L, 2, -skip);
        lua_pop(L, skip);
    }
    lua_call(L, n, LUA_MULTRET);
    // The call consumed the function and its arguments, so what is left on the stack is exactly
    // the overload's results.
    return lua_gettop(L);
}

// Gives each member kind its own letter in the overload tables' keys, so a getter and a setter of
// one name keep separate sets. AddMember and PushMember must build keys from the same letters.
char KindPrefix(ClassRegistry::MemberKind kind)
{
    switch (kind)
    {
        case ClassRegistry::MemberKind::Method:
            return 'm';
        case ClassRegistry::MemberKind::Getter:
            return 'g';
        case ClassRegistry::MemberKind::Setter:
            return 's';
        case ClassRegistry::MemberKind::Static:
            return 'f';
        case ClassRegistry::MemberKind::Constructor:
            return 'c';
        case ClassRegistry::MemberKind::StaticGetter:
            return 'G';
        case ClassRegistry::MemberKind::StaticSetter:
            return 'S';
    }
    return '?';
}

// The class table's __index: a static property's getter, else nothing (upvalue: the getters).
int StaticIndex(lua_State* L)
{
    // Lua calls __index only for keys absent from the class table, so a static function or
    // constant stored there under the same name wins over a getter. The lookup is raw and leaves
    // the upvalue table's own metamethods out.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TFUNCTION)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_call(L, 0, 1);
    return 1;
}

// The class table's __newindex: a static property's setter; a read-only one fails; any other
// name is stored in the table as before (upvalues: the setters, the getters).
int StaticNewIndex(lua_State* L)
{
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TFUNCTION)
    {
        lua_pushvalue(L, 3);
        lua_call(L, 1, 0);
        return 0;
    }
    // Drops the failed setter lookup so that the stack is again table, key, value. A getter found
    // without a setter marks the name as read-only.
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TNIL)
    {
        return luaL_error(L, "static property '%s' is read-only", lua_tostring(L, 2));
    }
    lua_pop(L, 1);
    // The raw store takes the key and value still on top and does not trigger __newindex again,
    // which would recurse into this function.
    lua_rawset(L, 1);
    return 0;
}

// Makes the static-property tables of a class and hooks them into its class table's metatable.
void EnsureStaticProperties(lua_State* L, ClassInfo* c)
{
    // Both tables are made together, whichever accessor kind comes first, so this one reference
    // tells whether the hooks are in place.
    if (c->staticGetters != LUA_NOREF)
    {
        return;
    }
    lua_newtable(L);
    c->staticGetters = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_newtable(L);
    c->staticSetters = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->classTable);
    // Register gave the class table this metatable, so it has to run first. The closures hold the
    // getter and setter tables themselves, so accessors added later are seen without hooking
    // again.
    lua_getmetatable(L, -1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->staticGetters);
    lua_pushcclosure(L, &StaticIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->staticSetters);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->staticGetters);
    lua_pushcclosure(L, &StaticNewIndex, 2);
    lua_setfield(L, -2, "__newindex");
    lua_pop(L, 2);
}

// The class table's metatable field that names its class.
constexpr const char* kClassKey = "__class";

}  // namespace

ClassInfo* ClassRegistry::FindByPointer(std::type_index pointer) const
{
    auto it = m_ByPointer.find(pointer);
    return it != m_ByPointer.end() ? it->second : nullptr;
}

void ClassRegistry::SetPointerType(ClassInfo& cls, std::type_index pointer, std::any (*read)(lua_State*, int),
                                   void (*push)(lua_State*, const std::any&),
                                   const void* (*identity)(const std::any&))
{
    cls.readPointer = read;
    cls.pushPointer = push;
    cls.pointerIdentity = identity;
    cls.pointerType = pointer;
    // Binding the same pointer type again replaces the earlier entry.
    m_ByPointer.insert_or_assign(pointer, &cls);
}

ClassInfo* ClassRegistry::ClassOfTable(lua_State* L, int idx)
{
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack as it was. Stack room is checked first for the pushes that follow.
    if (lua_type(L, idx) != LUA_TTABLE || !lua_checkstack(L, 2) || !lua_getmetatable(L, idx))
    {
        return nullptr;
    }
    lua_pushstring(L, kClassKey);
    lua_rawget(L, -2);
    // Register stores the ClassInfo address as light userdata. A table whose metatable has no such
    // entry gives null.
    ClassInfo* cls = lua_islightuserdata(L, -1) ? static_cast<ClassInfo*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 2);
    return cls;
}

ClassRegistry::Lookup ClassRegistry::PushMember(lua_State* L, const ClassInfo& cls, MemberKind kind,
                                                const std::string& name, int arity, int& foundArity)
{
    const std::string key = std::string(1, KindPrefix(kind)) + name;
    // Walks from cls towards its root and stops at the first class that has the name. As in C++
    // name hiding, a base's overloads are not considered once a derived class has its own.
    for (const ClassInfo* c = &cls; c != nullptr; c = c->base)
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->overloads);
        lua_pushlstring(L, key.data(), key.size());
        if (lua_rawget(L, -2) != LUA_TTABLE)
        {
            lua_pop(L, 2);
            continue;
        }
        // -1: the overload set (arity -> function)
        if (arity >= 0)
        {
            // A missing arity ends the search even if a base has a fitting overload. The three
            // values popped are the overload table, the set and the failed lookup.
            if (lua_rawgeti(L, -1, arity) != LUA_TFUNCTION)
            {
                lua_pop(L, 3);
                return Lookup::Missing;
            }
            foundArity = arity;
            // Puts the function in the overload table's stack position, then pops the set, so the
            // function is the single value left.
            lua_replace(L, -3);
            lua_pop(L, 1);
            return Lookup::Found;
        }
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0)
        {
            // The set's keys are the arities, so the last key seen is the answer when count ends
            // at 1. A set with arities 2 and 3 ends at 2 and is Ambiguous.
            foundArity = static_cast<int>(lua_tointeger(L, -2));
            lua_pop(L, 1);
            ++count;
        }
        if (count != 1)
        {
            lua_pop(L, 2);
            return count == 0 ? Lookup::Missing : Lookup::Ambiguous;
        }
        lua_rawgeti(L, -1, foundArity);
        lua_replace(L, -3);
        lua_pop(L, 1);
        return Lookup::Found;
    }
    return Lookup::Missing;
}

size_t ClassRegistry::NextSlot()
{
    // One counter serves all registries, so a type has the same slot in each. Relaxed order is
    // enough because only the uniqueness of the number matters.
    static std::atomic<size_t> s_Next{0};
    return s_Next.fetch_add(1, std::memory_order_relaxed);
}

ClassInfo* ClassRegistry::Find(std::type_index type) const
{
    auto it = m_ByType.find(type);
    return it != m_ByType.end() ? it->second : nullptr;
}

void ClassRegistry::Open(lua_State* L)
{
    int ref = LUA_NOREF;
    auto step = [&ref](lua_State* L) noexcept -> int
    {
        lua_newtable(L);
        // The table is kept both as the global and by registry reference. Later path lookups go
        // through the reference, so they still work if a script reassigns the global.
        lua_pushvalue(L, -1);
        lua_setglobal(L, kRootName);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    };
    Run(L, 0, step);
    m_Root = ref;
}

int ClassRegistry::TablePath(lua_State* L, const std::string& path)
{
    // A path resolved before returns its stored reference without touching Lua.
    auto found = m_Tables.find(path);
    if (found != m_Tables.end())
    {
        return found->second;
    }
    int ref = LUA_NOREF;
    std::string_view rest = path;
    int root = m_Root;
    auto step = [&](lua_State* L) noexcept -> int
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, root);
        while (true)
        {
            // Each round takes one segment: "VEX.Kestrel.Core.Foo" visits VEX, Kestrel, Core and
            // Foo. Without a further dot, substr takes the whole remainder.
            size_t dot = rest.find('.');
            std::string_view segment = rest.substr(0, dot);
            lua_pushlstring(L, segment.data(), segment.size());
            lua_pushvalue(L, -1);
            int type = lua_rawget(L, -3);
            if (type == LUA_TNIL)
            {
                // Creates the absent segment: the nil is replaced by a new table, and copies of
                // key and table are stored in the parent at -5, so the stack keeps the shape
                // parent, key, table.
                lua_pop(L, 1);
                lua_newtable(L);
                lua_pushvalue(L, -2);
                lua_pushvalue(L, -2);
                lua_rawset(L, -5);
            }
            else if (type != LUA_TTABLE)
            {
                return luaL_error(L, "'%s' in '%s' is not a namespace", lua_tostring(L, -2), path.c_str());
            }
            // Removes the key and then the parent, leaving the child as the parent of the next
            // round.
            lua_remove(L, -2);
            lua_remove(L, -2);
            if (dot == std::string_view::npos)
            {
                break;
            }
            rest.remove_prefix(dot + 1);
        }
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    };
    // Rejects empty segments before any table is made, so "A..B" or ".A" leaves no half-built path
    // behind.
    if (path.empty() || path.front() == '.' || path.back() == '.' || path.find("..") != std::string::npos)
    {
        throw LuaException("bad class name '" + path + "'");
    }
    Run(L, 0, step);
    m_Tables.emplace(path, ref);
    return ref;
}

ClassInfo& ClassRegistry::Register(lua_State* L, size_t slot, std::type_index type, const std::string& name)
{
    // A type bound before keeps its first name and tables; the new name is ignored, and further
    // members are added to the same class.
    if (ClassInfo* existing = Find(type))
    {
        return *existing;
    }
    auto cls = std::make_unique<ClassInfo>(name, type);
    cls->classTable = TablePath(L, name);
    // Reserving here means the push_back at the end needs no allocation once the Lua side exists.
    m_Classes.reserve(m_Classes.size() + 1);
    // Slots are shared between registries, so there may be gaps: slot 5 in a vector of size 2
    // grows it to 6, and the entries between stay null, which Find reports as not bound.
    if (m_BySlot.size() <= slot)
    {
        m_BySlot.resize(slot + 1, nullptr);
    }
    // The ClassInfo lives on the heap, so this address stays valid when cls moves into m_Classes.
    // The metatables and lookup maps depend on that.
    ClassInfo* c = cls.get();
    auto step = [c](lua_State* L) noexcept -> int
    {
        lua_createtable(L, 0, 8);
        lua_pushcfunction(L, &ObjectBox::Index);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &ObjectBox::NewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pushcfunction(L, &ObjectBox::Gc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, &ObjectBox::ToString);
        lua_setfield(L, -2, "__tostring");
        lua_pushstring(L, c->name.c_str());
        lua_setfield(L, -2, "__name");
        ObjectBox::TagMetatable(L, c);
        c->metatable = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_newtable(L);
        c->methods = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_newtable(L);
        c->getters = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_newtable(L);
        c->setters = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_newtable(L);
        c->overloads = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_newtable(L);
        // Weak values let the cache find a live userdata without keeping it from being collected.
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        c->cache = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->classTable);
        // This metatable belongs to the class table, not to objects. Constructors later add __call
        // to it, and static properties add __index and __newindex.
        lua_createtable(L, 0, 3);
        lua_pushstring(L, c->name.c_str());
        lua_setfield(L, -2, "__name");
        lua_pushlightuserdata(L, c);
        lua_setfield(L, -2, kClassKey);
        lua_setmetatable(L, -2);
        return 0;
    };
    Run(L, 0, step);
    m_ByType.emplace(type, c);
    m_BySlot[slot] = c;
    m_Classes.push_back(std::move(cls));
    return *c;
}

// Links cls to its base by address. Bind from the root down: the cache reference is copied at this
// moment, so if B gets its base only after C was derived from B, C keeps B's former cache.
void ClassRegistry::SetBase(ClassInfo& cls, const ClassInfo& base, void* (*toBase)(void*),
                            void* (*fromBase)(void*))
{
    cls.base = &base;
    cls.toBase = toBase;
    cls.fromBase = fromBase;
    // One identity cache per hierarchy, so an object keeps its userdata whichever class pushes it.
    cls.cache = base.cache;
}

void ClassRegistry::AddMember(lua_State* L, ClassInfo& cls, MemberKind kind, const std::string& name,
                              int arity)
{
    // The kind's letter comes first, so method Add has the key "mAdd".
    std::string key = std::string(1, KindPrefix(kind)) + name;
    std::string fullName = kind == MemberKind::Constructor ? cls.name : cls.name + "." + name;
    ClassInfo* c = &cls;
    // The step relies on fixed stack positions: the function at 1, the overload table at 2, this
    // name's set at 3 and the value to publish at 4.
    auto step = [&, c](lua_State* L) noexcept -> int
    {
        // 1: the function
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->overloads);
        lua_pushlstring(L, key.data(), key.size());
        if (lua_rawget(L, 2) != LUA_TTABLE)
        {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, key.data(), key.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, 2);
        }
        // 3: the overload set
        lua_pushvalue(L, 1);
        // A member with the same name, kind and arity replaces the earlier one.
        lua_rawseti(L, 3, arity);
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, 3) != 0)
        {
            lua_pop(L, 1);
            ++count;
        }
        // Accessors and a lone overload are published directly, so no argument count is checked in
        // between. Adding Add with arity 2 publishes the function itself; adding arity 3 makes
        // count 2 and replaces it with a Dispatch closure. Constructors go through Dispatch even
        // when alone, because it strips the class table.
        bool single = kind == MemberKind::Getter || kind == MemberKind::Setter ||
                      kind == MemberKind::StaticGetter || kind == MemberKind::StaticSetter ||
                      (kind != MemberKind::Constructor && count == 1);
        if (single)
        {
            lua_pushvalue(L, 1);
        }
        else
        {
            // The closure shares the set rather than copying it, so it also sees arities added
            // afterwards.
            lua_pushvalue(L, 3);
            lua_pushlstring(L, fullName.data(), fullName.size());
            lua_pushinteger(L, kind == MemberKind::Constructor ? 1 : 0);
            lua_pushcclosure(L, &Dispatch, 3);
        }
        // 4: what goes into the target table
        switch (kind)
        {
            case MemberKind::Method:
                lua_rawgeti(L, LUA_REGISTRYINDEX, c->methods);
                break;
            case MemberKind::Getter:
                lua_rawgeti(L, LUA_REGISTRYINDEX, c->getters);
                break;
            case MemberKind::Setter:
                lua_rawgeti(L, LUA_REGISTRYINDEX, c->setters);
                break;
            case MemberKind::Static:
                lua_rawgeti(L, LUA_REGISTRYINDEX, c->classTable);
                break;
            case MemberKind::StaticGetter:
                // Leaves the stack balanced, so the value to publish is still at 4.
                EnsureStaticProperties(L, c);
                lua_rawgeti(L, LUA_REGISTRYINDEX, c->staticGetters);
                break;
            case MemberKind::StaticSetter:
                EnsureStaticProperties(L, c);
                lua_rawgeti(L, LUA_REGISTRYINDEX, c->staticSetters);
                break;
            case MemberKind::Constructor:
                lua_rawgeti(L, LUA_REGISTRYINDEX, c->classTable);
                // Constructors go into the class table's metatable, since calling a table looks up
                // __call there. The member name then serves only as part of the overload key.
                lua_getmetatable(L, -1);
                lua_remove(L, -2);
                break;
        }
        if (kind == MemberKind::Constructor)
        {
            lua_pushliteral(L, "__call");
        }
        else
        {
            lua_pushlstring(L, name.data(), name.size());
        }
        lua_pushvalue(L, 4);
        // A raw store keeps a static function from being routed through the class table's
        // __newindex.
        lua_rawset(L, -3);
        return 0;
    };
    Run(L, 1, step);
}

void ClassRegistry::SetIndexer(lua_State* L, ClassInfo& cls, bool write)
{
    int& slot = write ? cls.newIndexer : cls.indexer;
    int* target = &slot;
    auto step = [target](lua_State* L) noexcept -> int
    {
        // Releases the earlier function's registry slot; for LUA_NOREF, when no indexer was set,
        // this does nothing.
        luaL_unref(L, LUA_REGISTRYINDEX, *target);
        lua_pushvalue(L, 1);
        *target = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    };
    Run(L, 1, step);
}

void ClassRegistry::AddValue(lua_State* L, int classTable, const std::string& name)
{
    auto step = [&](lua_State* L) noexcept -> int
    {
        // classTable is a registry reference, not a stack index. The raw store bypasses static
        // property setters, so a constant hides a static property of the same name.
        lua_rawgeti(L, LUA_REGISTRYINDEX, classTable);
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, 1);
        lua_rawset(L, -3);
        return 0;
    };
    Run(L, 1, step);
}

}  // namespace Script
