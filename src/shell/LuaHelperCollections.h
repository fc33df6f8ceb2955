// The collections LuaHelper makes for scripts: an array, a list and a dictionary whose item
// types are known only at run time (ScriptType), each seen through a non-generic interface.
#pragma once

#include <lua.hpp>

#include <any>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/script/ScriptType.h"

namespace KTOV_Lumen::Slot
{

// Items are boxed as their type's C++ values; a value of another type is refused when it is
// stored. Indexes count from 0. Main thread only.
class ScriptArray
{
public:
    ScriptArray(Script::ScriptType itemType, int length);

    const Script::ScriptType& itemType() const { return m_ItemType; }
    int Length() const { return static_cast<int>(m_Items.size()); }
    const std::any& Get(int index) const;
    void Set(int index, std::any value);

    static void Register(Script::LuaEnv& env);

protected:
    void CheckIndex(int index) const;

    Script::ScriptType m_ItemType;
    std::vector<std::any> m_Items;
};

class ScriptList : public ScriptArray
{
public:
    explicit ScriptList(Script::ScriptType itemType) : ScriptArray(std::move(itemType), 0) {}

    int Count() const { return Length(); }
    void Add(std::any value) { m_Items.push_back(std::move(value)); }
    void Insert(int index, std::any value);
    void RemoveAt(int index);
    // The index of the first equal item, -1 when none.
    int IndexOf(const std::any& value) const;
    void Clear() { m_Items.clear(); }

    static void Register(Script::LuaEnv& env);
};

// Keys are compared with their type's equality; entries keep the order they were added in.
class ScriptDictionary
{
public:
    ScriptDictionary(Script::ScriptType keyType, Script::ScriptType valueType)
        : m_KeyType(std::move(keyType)), m_ValueType(std::move(valueType))
    {
    }

    const Script::ScriptType& keyType() const { return m_KeyType; }
    const Script::ScriptType& valueType() const { return m_ValueType; }
    int Count() const { return static_cast<int>(m_Entries.size()); }
    // Null when the key is absent.
    const std::any* Find(const std::any& key) const;
    // Throws ArgumentException for a key already present.
    void Add(std::any key, std::any value);
    void Set(std::any key, std::any value);
    bool Remove(const std::any& key);
    void Clear() { m_Entries.clear(); }

    static void Register(Script::LuaEnv& env);

private:
    Script::ScriptType m_KeyType;
    Script::ScriptType m_ValueType;
    std::vector<std::pair<std::any, std::any>> m_Entries;
};

}  // namespace KTOV_Lumen::Slot
