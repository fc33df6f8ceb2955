// The run-time typed collections and their Lua members.
#include "kestrel/shell/LuaHelperCollections.h"

#include <algorithm>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/ClassBinder.h"

namespace KTOV_Lumen::Slot
{

using VEX::Kestrel::Core::ArgumentException;
using VEX::Kestrel::Core::ArgumentNullException;
using VEX::Kestrel::Core::ArgumentOutOfRangeException;
using VEX::Kestrel::Core::KeyNotFoundException;

namespace
{

// Argument idx of a collection member, read as `type`.
std::any ReadAs(lua_State* L, int idx, const Script::ScriptType& type)
{
    // Only a failed cast is translated, so the script sees which item, key or value type was
    // expected; other exceptions pass through unchanged.
    try
    {
        return type.Read(L, idx);
    }
    catch (const VEX::Kestrel::Core::InvalidCastException& e)
    {
        throw ArgumentException("The value is not of type '" + type.Name() + "': " + e.what(), "value");
    }
}

// Pushing a value can raise a Lua error, which must not jump over C++ frames. The push therefore
// runs inside Protect, and a failure comes back as kRaiseTop in place of the result count. The
// step is noexcept, so no C++ exception may leave it.
int PushAs(lua_State* L, const Script::ScriptType& type, const std::any& value)
{
    auto step = [&](lua_State* L) noexcept -> int
    {
        type.Push(L, value);
        return 1;
    };
    if (Script::Boundary::Protect(L, 0, 1, step) != LUA_OK)
    {
        return Script::Boundary::kRaiseTop;
    }
    return 1;
}

// Argument 1 is the collection itself, so a member's own arguments start at 2.
template <class C>
C& Self(lua_State* L)
{
    return Script::LuaConvert<C>::Get(L, 1);
}

int Index(lua_State* L)
{
    return static_cast<int>(Script::LuaConvert<int>::Get(L, 2));
}

}  // namespace

// The sign is checked before the cast to size_t, where -1 would turn into a huge size. The default
// comes from m_ItemType because the parameter has already been moved from.
ScriptArray::ScriptArray(Script::ScriptType itemType, int length) : m_ItemType(std::move(itemType))
{
    if (length < 0)
    {
        throw ArgumentOutOfRangeException("length", "Non-negative number required.");
    }
    m_Items.assign(static_cast<size_t>(length), m_ItemType.Default());
}

// For a length of 3, indexes 0 to 2 pass, while 3 and -1 throw. An empty collection refuses every
// index.
void ScriptArray::CheckIndex(int index) const
{
    if (index < 0 || index >= Length())
    {
        throw ArgumentOutOfRangeException("index",
                                          "Index was out of range. Must be non-negative and less than the "
                                          "size of the collection.");
    }
}

// The reference points into m_Items, so it must not be kept across a call that adds, removes or
// clears items.
const std::any& ScriptArray::Get(int index) const
{
    CheckIndex(index);
    return m_Items[static_cast<size_t>(index)];
}

void ScriptArray::Set(int index, std::any value)
{
    CheckIndex(index);
    m_Items[static_cast<size_t>(index)] = std::move(value);
}

void ScriptList::Insert(int index, std::any value)
{
    // Unlike CheckIndex, this accepts index == Count(), which appends: with 3 items, 3 adds at the
    // end and 4 throws.
    if (index < 0 || index > Count())
    {
        throw ArgumentOutOfRangeException("index", "Index must be within the bounds of the List.");
    }
    m_Items.insert(m_Items.begin() + index, std::move(value));
}

void ScriptList::RemoveAt(int index)
{
    CheckIndex(index);
    m_Items.erase(m_Items.begin() + index);
}

// Scans from the front with the item type's own equality, since std::any has no comparison.
// Contains relies on the -1 result.
int ScriptList::IndexOf(const std::any& value) const
{
    auto found = std::find_if(m_Items.begin(), m_Items.end(),
                              [&](const std::any& item) { return m_ItemType.Equal(item, value); });
    return found == m_Items.end() ? -1 : static_cast<int>(found - m_Items.begin());
}

// A linear scan, so each lookup costs time in proportion to the number of entries. The pointer
// refers into m_Entries and holds only until the dictionary is next changed.
const std::any* ScriptDictionary::Find(const std::any& key) const
{
    for (const auto& [k, v] : m_Entries)
    {
        if (m_KeyType.Equal(k, key))
        {
            return &v;
        }
    }
    return nullptr;
}

// Both checks come before anything is stored, so a refused call leaves the dictionary as it was.
// Only the key must hold a value; the value may be empty.
void ScriptDictionary::Add(std::any key, std::any value)
{
    if (!key.has_value())
    {
        throw ArgumentNullException("key");
    }
    if (Find(key) != nullptr)
    {
        throw ArgumentException("An item with the same key has already been added.");
    }
    m_Entries.emplace_back(std::move(key), std::move(value));
}

void ScriptDictionary::Set(std::any key, std::any value)
{
    if (!key.has_value())
    {
        throw ArgumentNullException("key");
    }
    // Replacing a value keeps the entry's place and its stored key. Casting away const is valid
    // because Find points into this object's own entries, which are not const here.
    if (const std::any* found = Find(key))
    {
        *const_cast<std::any*>(found) = std::move(value);
        return;
    }
    m_Entries.emplace_back(std::move(key), std::move(value));
}

bool ScriptDictionary::Remove(const std::any& key)
{
    // Find is not used because erase needs an iterator. The entries behind the removed one move
    // up, which keeps their order.
    auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                              [&](const auto& entry) { return m_KeyType.Equal(entry.first, key); });
    if (found == m_Entries.end())
    {
        return false;
    }
    m_Entries.erase(found);
    return true;
}

void ScriptArray::Register(Script::LuaEnv& env)
{
    // Members that take or return items are bound as varargs, because their types are known only
    // from the collection object at call time, not from a C++ signature.
    Script::ClassBinder<ScriptArray>(env)
        .Property("Length", &ScriptArray::Length)
        .MethodVarargs("GetValue",
                       [](lua_State* L)
                       {
                           auto& a = Self<ScriptArray>(L);
                           return PushAs(L, a.itemType(), a.Get(Index(L)));
                       })
        .MethodVarargs("SetValue",
                       [](lua_State* L)
                       {
                           // Array order: SetValue(value, index).
                           auto& a = Self<ScriptArray>(L);
                           // For SetValue(v, 0) the value is argument 2 and the index argument 3.
                           // The value is converted before Set checks the index, so a value of the
                           // wrong type is reported first.
                           const int index = static_cast<int>(Script::LuaConvert<int>::Get(L, 3));
                           a.Set(index, ReadAs(L, 2, a.itemType()));
                           return 0;
                       });
}

void ScriptList::Register(Script::LuaEnv& env)
{
    // The base class is bound first because the list binding names it in Base. Registering the
    // list therefore covers the array too, and callers need no separate call for it.
    ScriptArray::Register(env);
    Script::ClassBinder<ScriptList>(env)
        .Base<ScriptArray>()
        .Property("Count", &ScriptList::Count)
        .Method("Clear", &ScriptList::Clear)
        .Method("RemoveAt", &ScriptList::RemoveAt)
        .MethodVarargs("get_Item",
                       [](lua_State* L)
                       {
                           auto& l = Self<ScriptList>(L);
                           return PushAs(L, l.itemType(), l.Get(Index(L)));
                       })
        .MethodVarargs("set_Item",
                       [](lua_State* L)
                       {
                           auto& l = Self<ScriptList>(L);
                           // The index comes before the value here, the reverse of the array's
                           // SetValue.
                           l.Set(Index(L), ReadAs(L, 3, l.itemType()));
                           return 0;
                       })
        .MethodVarargs("Add",
                       [](lua_State* L)
                       {
                           auto& l = Self<ScriptList>(L);
                           l.Add(ReadAs(L, 2, l.itemType()));
                           return 0;
                       })
        .MethodVarargs("Insert",
                       [](lua_State* L)
                       {
                           auto& l = Self<ScriptList>(L);
                           l.Insert(Index(L), ReadAs(L, 3, l.itemType()));
                           return 0;
                       })
        .MethodVarargs("IndexOf",
                       [](lua_State* L)
                       {
                           auto& l = Self<ScriptList>(L);
                           // The script gets the C++ result unchanged: 0 for the first item and
                           // -1, not nil, when no item is equal.
                           lua_pushinteger(L, l.IndexOf(ReadAs(L, 2, l.itemType())));
                           return 1;
                       })
        .MethodVarargs("Contains",
                       [](lua_State* L)
                       {
                           auto& l = Self<ScriptList>(L);
                           // A value that cannot be read as the item type throws from ReadAs
                           // instead of giving false.
                           lua_pushboolean(L, l.IndexOf(ReadAs(L, 2, l.itemType())) >= 0);
                           return 1;
                       });
}

void ScriptDictionary::Register(Script::LuaEnv& env)
{
    Script::ClassBinder<ScriptDictionary>(env)
        .Property("Count", &ScriptDictionary::Count)
        .Method("Clear", &ScriptDictionary::Clear)
        .MethodVarargs("get_Item",
                       [](lua_State* L)
                       {
                           auto& d = Self<ScriptDictionary>(L);
                           const std::any* value = d.Find(ReadAs(L, 2, d.keyType()));
                           // The pointer tells an absent key from a stored empty value: only the
                           // first throws, and the second is pushed like other values.
                           if (value == nullptr)
                           {
                               throw KeyNotFoundException("The given key was not present in the dictionary.");
                           }
                           return PushAs(L, d.valueType(), *value);
                       })
        .MethodVarargs("set_Item",
                       [](lua_State* L)
                       {
                           auto& d = Self<ScriptDictionary>(L);
                           // An existing key gets the new value here, while Add below throws for
                           // it.
                           d.Set(ReadAs(L, 2, d.keyType()), ReadAs(L, 3, d.valueType()));
                           return 0;
                       })
        .MethodVarargs("Add",
                       [](lua_State* L)
                       {
                           auto& d = Self<ScriptDictionary>(L);
                           d.Add(ReadAs(L, 2, d.keyType()), ReadAs(L, 3, d.valueType()));
                           return 0;
                       })
        .MethodVarargs("ContainsKey",
                       [](lua_State* L)
                       {
                           auto& d = Self<ScriptDictionary>(L);
                           lua_pushboolean(L, d.Find(ReadAs(L, 2, d.keyType())) != nullptr);
                           return 1;
                       })
        .MethodVarargs("Remove",
                       [](lua_State* L)
                       {
                           auto& d = Self<ScriptDictionary>(L);
                           // The script gets false for an absent key, so removing twice is no
                           // error.
                           lua_pushboolean(L, d.Remove(ReadAs(L, 2, d.keyType())));
                           return 1;
                       });
}

}  // namespace KTOV_Lumen::Slot
