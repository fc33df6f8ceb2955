// LuaHelper: argument reading of its open-ended members, and the method lookup through the
// binding's class registry (only registered public members are reachable).
#include "kestrel/shell/LuaHelper.h"

#include <memory>

#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/script/BoundCall.h"
#include "kestrel/script/ClassRegistry.h"
#include "kestrel/shell/LuaHelperCollections.h"

using KTOV_Lumen::Slot::ScriptArray;
using KTOV_Lumen::Slot::ScriptDictionary;
using KTOV_Lumen::Slot::ScriptList;
using Script::ScriptType;
using VEX::Kestrel::Core::ArgumentException;

namespace
{

// The types from Lua argument `first` on; one table argument there is a list of types, nil the
// empty list.
std::vector<ScriptType> TypesFrom(lua_State* L, int first)
{
    std::vector<ScriptType> types;
    const int top = lua_gettop(L);
    // A class table is a Lua table too, so ClassOfTable has to rule it out here; otherwise a
    // single class passed as the only type would be read as a list of types.
    if (top == first && lua_type(L, first) == LUA_TTABLE &&
        Script::ClassRegistry::ClassOfTable(L, first) == nullptr)
    {
        const lua_Unsigned n = lua_rawlen(L, first);
        luaL_checkstack(L, 1, "types");
        for (lua_Unsigned i = 1; i <= n; ++i)
        {
            // The raw read skips metamethods, and the pop after each item keeps the stack level,
            // so index -1 is the item just fetched on every pass.
            lua_rawgeti(L, first, static_cast<lua_Integer>(i));
            types.push_back(ScriptType::At(L, -1));
            lua_pop(L, 1);
        }
        return types;
    }
    // Nil means "no types" only as the last argument; with more arguments behind it, it goes to
    // ScriptType::At in the loop below.
    if (top == first && lua_isnil(L, first))
    {
        return types;
    }
    // With first = 3 and top = 4 this reads arguments 3 and 4; with top = 2 no types were passed
    // and the result stays empty.
    for (int i = first; i <= top; ++i)
    {
        types.push_back(ScriptType::At(L, i));
    }
    return types;
}

template <class T>
int Push(lua_State* L, T value)
{
    return Script::Detail::PushResult<T>(L, value);
}

// The type is copied into a shared object of its own, so callers may pass a temporary.
int PushType(lua_State* L, const ScriptType& type)
{
    return Push(L, std::make_shared<ScriptType>(type));
}

// The list and dictionary types are the collections' bound classes.
template <class C>
ScriptType CollectionType(lua_State* L)
{
    // The class is looked up in the registry of this Lua state, so the collections must be
    // registered there before their types are asked for.
    return ScriptType::OfClass(L, Script::LuaState::From(L)->Classes().Find(Script::TypeSlot<C>()));
}

// Argument 1 decides what is searched for the method: a class table or a ScriptType object names a
// class and leaves the receiver unset, while another bound object supplies both its class and
// itself as receiver.
int CreateDelegate(lua_State* L, ScriptType::Family family)
{
    // (type or target, method name, types...)
    const std::string name = Script::LuaConvert<std::string>::Get(L, 2);
    std::vector<ScriptType> types = TypesFrom(L, 3);
    // Taken before the move below, after which the vector's content can no longer be relied on. It
    // tells FromMethod whether the script named the parameter types itself.
    const bool exact = !types.empty();
    ScriptType delegateType = ScriptType::MakeDelegate(family, std::move(types));
    const Script::ClassInfo* cls = Script::ClassRegistry::ClassOfTable(L, 1);
    Script::LuaValue receiver;
    if (cls == nullptr)
    {
        if (Script::ObjectBox* box = Script::ObjectBox::At(L, 1))
        {
            // Not a type: the target, searched by its own run-time class.
            if (box->cls->IsA(Script::Convert::ClassOf<ScriptType>(L)))
            {
                cls = static_cast<ScriptType*>(box->Get())->classInfo();
            }
            else
            {
                if (box->Get() == nullptr)
                {
                    throw VEX::Kestrel::Core::NullReferenceException();
                }
                cls = box->cls;
                receiver = Script::LuaValue::FromStack(L, 1);
            }
        }
    }
    // Reached when argument 1 is neither a class table nor a boxed object, or is a ScriptType
    // without class information.
    if (cls == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("type");
    }
    return Push(L, Script::ScriptDelegate::FromMethod(L, delegateType, *cls, name, receiver, exact));
}

}  // namespace

Engine::Component* LuaHelper::AddMissingComponent(Engine::GameObject* obj, const ScriptType& type)
{
    if (obj == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
    // A type without class information gets an empty name, which the test below turns into the
    // same ArgumentException as a class the engine registry does not know.
    const Script::ClassInfo* cls = type.classInfo();
    const std::string name = cls != nullptr ? Engine::TypeRegistry::NameOf(cls->type) : std::string();
    if (name.empty() || Engine::TypeRegistry::Find(name) == nullptr)
    {
        throw ArgumentException("The type '" + type.Name() + "' is not a component.", "type");
    }
    if (Engine::Component* existing = obj->GetComponent(name))
    {
        return existing;
    }
    return obj->AddComponent(name);
}

ScriptType LuaHelper::MakeGenericActionType(std::vector<ScriptType> types)
{
    return ScriptType::MakeDelegate(ScriptType::Family::Action, std::move(types));
}

ScriptType LuaHelper::MakeGenericCallbackType(std::vector<ScriptType> types)
{
    return ScriptType::MakeDelegate(ScriptType::Family::Callback, std::move(types));
}

int LuaHelper::LuaAddMissingComponent(lua_State* L)
{
    Engine::GameObject* obj = Script::LuaConvert<Engine::GameObject*>::Get(L, 1);
    return Push(L, AddMissingComponent(obj, ScriptType::At(L, 2)));
}

int LuaHelper::LuaCreateArrayInstance(lua_State* L)
{
    ScriptType item = ScriptType::At(L, 1);
    const int length = Script::LuaConvert<int>::Get(L, 2);
    return Push(L, std::make_shared<ScriptArray>(item, length));
}

// The argument is read but does not shape the result: each item type gives the same bound
// ScriptList class. The item type matters only in CreateListInstance.
int LuaHelper::LuaMakeGenericListType(lua_State* L)
{
    ScriptType::At(L, 1);
    return PushType(L, CollectionType<ScriptList>(L));
}

int LuaHelper::LuaCreateListInstance(lua_State* L)
{
    return Push(L, std::make_shared<ScriptList>(ScriptType::At(L, 1)));
}

int LuaHelper::LuaMakeGenericDictionaryType(lua_State* L)
{
    ScriptType::At(L, 1);
    ScriptType::At(L, 2);
    return PushType(L, CollectionType<ScriptDictionary>(L));
}

int LuaHelper::LuaCreateDictionaryInstance(lua_State* L)
{
    return Push(L, std::make_shared<ScriptDictionary>(ScriptType::At(L, 1), ScriptType::At(L, 2)));
}

// Types start at argument 1 here, so two types may come as two arguments or as one table holding
// both.
int LuaHelper::LuaMakeGenericActionType(lua_State* L)
{
    return PushType(L, MakeGenericActionType(TypesFrom(L, 1)));
}

int LuaHelper::LuaMakeGenericCallbackType(lua_State* L)
{
    return PushType(L, MakeGenericCallbackType(TypesFrom(L, 1)));
}

int LuaHelper::LuaCreateActionDelegate(lua_State* L)
{
    return CreateDelegate(L, ScriptType::Family::Action);
}

int LuaHelper::LuaCreateCallbackDelegate(lua_State* L)
{
    return CreateDelegate(L, ScriptType::Family::Callback);
}
