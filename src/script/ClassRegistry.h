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

#include "script/ClassInfo.h"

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
