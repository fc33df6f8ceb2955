// The engine's base classes in Lua, bound by the engine's registration entry: their members,
// conversions along the bases, and running the entry again after other exports added members.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"

namespace
{

// The registrar lives only for this call, so a repeated call starts with a new one on the same VM.
void BindEngine(Script::LuaEnv& env)
{
    Script::LuaTypeRegistrar registrar(env);
    Engine::RegisterEngineTypes(registrar);
}

// Counts the transforms above the object's own, so an object without a parent gives 0.
int Depth(const Engine::GameObject& go)
{
    int depth = 0;
    for (const Engine::Transform* t = go.transform()->parent(); t != nullptr; t = t->parent())
    {
        ++depth;
    }
    return depth;
}

class EngineTypesLuaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The types are bound before go and its transform are handed to Lua.
        BindEngine(env);
        go = Engine::GameObject::Create("Hero");
        env.SetGlobal("go", go);
        env.SetGlobal("t", go->transform());
    }
    void TearDown() override { Engine::Object::DestroyImmediate(go); }

    std::string Eval(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }

    Script::LuaEnv env;
    Engine::GameObject* go = nullptr;
};

TEST_F(EngineTypesLuaTest, BaseMembersReachTheObjects)
{
    // The transform answers with its game object's name, hence the second Hero. The rawequal
    // checks show that going from t to its object and back to t yields the userdata Lua already
    // has.
    EXPECT_EQ(Eval("go:SetActive(false)\n"
                   "return go.name .. ' ' .. tostring(go.activeSelf) .. ' ' .. t.name .. ' ' ..\n"
                   "    tostring(rawequal(t.gameObject, go)) .. ' ' .. tostring(rawequal(t.transform, t))"),
              "Hero false Hero true true");
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(EngineTypesLuaTest, RegisteringAgainKeepsMembersAndIdentity)
{
    env.DoString("before = go");
    // Adds a member from outside the engine's entry. The two registrations that follow must
    // neither drop it nor give go a new userdata.
    Script::ClassBinder<Engine::GameObject>(env).Method("Depth", &Depth);

    BindEngine(env);
    BindEngine(env);

    // Hero has no parent, so Depth returns 0.
    EXPECT_EQ(Eval("return tostring(rawequal(before, go)) .. ' ' .. go:Depth() .. ' ' .. go.name .. ' ' ..\n"
                   "    tostring(rawequal(t.gameObject, before))"),
              "true 0 Hero true");
}

}  // namespace
