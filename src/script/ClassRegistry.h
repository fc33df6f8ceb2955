// ClassRegistry: the bound classes of one VM and the Lua tables that expose them.
#pragma once

#include <lua.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "kestrel/script/ClassInfo.h"

namespace Script
{

// The classes bound in one VM, found by C++ type, and the global table of namespaces through which
// Lua reaches them: the class "VEX.Kestrel.Core.Foo" is the table CS.VEX.Kestrel.Core.Foo.
class ClassRegistry
{
public:
    // Name of the global table of namespaces.
    static constexpr const char* kRootName = "CS";

    enum class MemberKind
    {
        Method,        // instance method: obj:Name(...)
        Getter,        // field or property read: obj.Name
        Setter,        // field or property write: obj.Name = v
        Static,        // static function: Class.Name(...)
        Constructor,   // Class(...)
        StaticGetter,  // static property read: Class.Name
        StaticSetter,  // static property write: Class.Name = v
    };

    // A small number per C++ type, so lookups by type are an index.
    static size_t NextSlot();

    ClassInfo* Find(size_t slot) const { return slot < m_BySlot.size() ? m_BySlot[slot] : nullptr; }
    ClassInfo* Find(std::type_index type) const;
    // The class whose plain pointer type is `pointer` (typeid(T*)); null when none is bound.
    ClassInfo* FindByPointer(std::type_index pointer) const;
    // Records the pointer type of a class and its boxed readers (see ClassInfo::readPointer).
    void SetPointerType(ClassInfo& cls, std::type_index pointer, std::any (*read)(lua_State*, int),
                        void (*push)(lua_State*, const std::any&), const void* (*identity)(const std::any&));
    // The class whose class table is at idx, null for any other value. Never raises.
    static ClassInfo* ClassOfTable(lua_State* L, int idx);

    enum class Lookup
    {
        Found,
        Missing,
        Ambiguous,
    };
    // Pushes the member function `name` of kind Method or Static of cls or its bases (the nearest
    // class that has the name) taking `arity` Lua arguments (self included for methods); with
    // arity -1, the one overload of that name (Ambiguous when it has several). Pushes nothing
    // unless Found; `foundArity` is then the overload's arity. Call it protected (it may raise).
    static Lookup PushMember(lua_State* L, const ClassInfo& cls, MemberKind kind, const std::string& name,
                             int arity, int& foundArity);

    // The steps below change Lua tables: each runs in a protected call and throws LuaException
    // when Lua fails (out of memory).

    // Creates the global table of namespaces.
    void Open(lua_State* L);
    // The class of `type` under `name`, created with its Lua side on first use.
    ClassInfo& Register(lua_State* L, size_t slot, std::type_index type, const std::string& name);
    void SetBase(ClassInfo& cls, const ClassInfo& base, void* (*toBase)(void*), void* (*fromBase)(void*));
    // Adds the function on top of the stack as member `name` taking `arity` Lua arguments
    // (self included); members of one name and kind with different arities are overloads.
    // Pops the function.
    void AddMember(lua_State* L, ClassInfo& cls, MemberKind kind, const std::string& name, int arity);
    // Makes the function on top of the stack the class's indexer (for reading, or for writing
    // when `write`), replacing an earlier one; pops it.
    void SetIndexer(lua_State* L, ClassInfo& cls, bool write);
    // Sets a value of the class table (a constant or an enum value) from the top; pops it.
    void AddValue(lua_State* L, int classTable, const std::string& name);
    // The registry reference of the table at the dotted path under the root, made as needed.
    int TablePath(lua_State* L, const std::string& path);

private:
    std::vector<std::unique_ptr<ClassInfo>> m_Classes;
    std::vector<ClassInfo*> m_BySlot;
    std::unordered_map<std::type_index, ClassInfo*> m_ByType;
    std::unordered_map<std::type_index, ClassInfo*> m_ByPointer;
    std::unordered_map<std::string, int> m_Tables;
    int m_Root = LUA_NOREF;
};

// The slot of type T in every registry.
template <class T>
size_t TypeSlot()
{
    static const size_t s_Slot = ClassRegistry::NextSlot();
    return s_Slot;
}

}  // namespace Script
