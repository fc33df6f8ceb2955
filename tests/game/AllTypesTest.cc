// Every component type the composition registers, walked through the registry: each is placed
// from a scene file and reached from Lua through its class, whose base chain ends at Component,
// with its scene fields as Lua members.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/game/AllTypes.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "support/EngineTest.h"

namespace
{

// Loads a small scene for each name in the type registry and checks the component it yields from
// C++ and from Lua. SetUp installs the component types and then binds them to the Lua environment
// the test uses. For each name the test loads the scene, finds the object and its component, looks
// up the Lua class and runs short scripts on both as globals. IsLuaField picks the scene fields
// that must be Lua members, and HasGetter searches for them up the chain of base classes.
bool IsLuaName(const std::string& name)
{
    // A name with a dot, such as "a.b", would be read in a script as two lookups, so it cannot
    // stand for one member.
    return !name.empty() && name.find('.') == std::string::npos;
}

// The fields a Lua member mirrors: all but lists of references, records and record lists.
bool IsLuaField(const Engine::FieldInfo& field)
{
    return IsLuaName(field.name) && field.kind != Engine::FieldKind::ObjectList &&
           field.kind != Engine::FieldKind::AssetList && field.kind != Engine::FieldKind::RecordList &&
           field.kind != Engine::FieldKind::Record;
}

// The class or a base has a getter of that name.
bool HasGetter(Script::LuaEnv& env, const Script::ClassInfo* cls, const std::string& name)
{
    lua_State* L = env.L();
    for (const Script::ClassInfo* c = cls; c != nullptr; c = c->base)
    {
        // getters is a reference into the Lua registry, and this pushes the table it stands for.
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->getters);
        const bool found = lua_getfield(L, -1, name.c_str()) != LUA_TNIL;
        // Takes off both the looked-up value and the table before the result is used, so the stack
        // is level again on either way out.
        lua_pop(L, 2);
        if (found)
        {
            return true;
        }
    }
    return false;
}

class AllTypesTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        KTOV_Lumen::Slot::AllTypes::Install();
        KTOV_Lumen::Slot::AllTypes::Bind(env);
    }

    Script::LuaEnv env;
};

TEST_F(AllTypesTest, EveryRegisteredComponentIsPlacedFromASceneAndReachesComponentFromLua)
{
    const std::vector<std::string> names = Engine::TypeRegistry::Names();
    // One of each library's components, so the walk covers every entry.
    for (const char* expected : {"Image", "Platform.TextMeshProUGUI", "VEX.Kestrel.Engine.EventManager",
                                 "VEX.Kestrel.Engine.Asset.AssetManager", "LuaManager", "NetworkManager",
                                 "AvoidClick", "KTOV_Lumen.Slot.GameEntry"})
    {
        // The loop below passes without checking anything if the registry is empty, so these names
        // are required first.
        ASSERT_THAT(names, ::testing::Contains(expected));
    }
    const Script::ClassInfo* component = env.State()->Classes().Find(typeid(Engine::Component));
    const Script::ClassInfo* behaviour = env.State()->Classes().Find(typeid(Engine::Behaviour));
    ASSERT_NE(component, nullptr);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const Engine::ComponentType& type = Engine::TypeRegistry::Get(name);
        // The index comes from the element's address, which works only because name is a reference
        // into names. The first type gets "Placed0", the next "Placed1", so Find cannot pick up an
        // object from an earlier round.
        const std::string objectName = "Placed" + std::to_string(&name - names.data());
        // The pieces join into one JSON text with a single object that has a single component. For
        // "Image" in first place, the object is named "Placed0" and its component type is "Image".
        Engine::SceneManager::LoadSceneFromText(R"({"objects": [{"name": ")" + objectName +
                                                    R"(", "components": [{"type": ")" + name + R"("}]}]})",
                                                "placed.json");
        Engine::GameObject* go = Engine::GameObject::Find(objectName);
        ASSERT_NE(go, nullptr);
        Engine::Component* placed = go->GetComponent(name);
        // A failed assertion leaves the test body, so the names after this one are not checked in
        // that run.
        ASSERT_NE(placed, nullptr);

        const Script::ClassInfo* cls = env.State()->Classes().Find(type.type());
        ASSERT_NE(cls, nullptr) << "no Lua class";
        EXPECT_TRUE(cls->IsA(component));
        // The globals are overwritten in each round, so the scripts can keep the same text for
        // every type.
        env.SetGlobal("placed", placed);
        env.SetGlobal("go", go);
        // rawequal ignores metamethods, so the game object reached through the component must be
        // the very same Lua value as the global go, not just one that compares equal.
        EXPECT_TRUE(
            env.DoString("return rawequal(placed.gameObject, go) and placed.transform.name == go.name")
                .at(0)
                .As<bool>());
        // Only a Behaviour is expected to have enabled; other components skip these checks.
        if (dynamic_cast<Engine::Behaviour*>(placed) != nullptr)
        {
            EXPECT_TRUE(cls->IsA(behaviour));
            EXPECT_EQ(env.DoString("return type(placed.enabled)").at(0).As<std::string>(), "boolean");
        }
        for (const Engine::FieldInfo& field : type.fields())
        {
            if (IsLuaField(field))
            {
                // This looks for the getter without running it. The script below then reads the
                // member, so a getter that exists but fails is noticed too.
                EXPECT_TRUE(HasGetter(env, cls, field.name)) << field.name;
                EXPECT_NO_THROW(env.DoString("local _ = placed." + field.name)) << field.name;
            }
        }
    }
}

}  // namespace
