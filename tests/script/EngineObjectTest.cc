// Engine objects in Lua: held through their weak handles, they read as gone once destroyed.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/script/ClassBinder.h"
#include "kestrel/script/LuaEnv.h"

using Script::ClassBinder;
using Script::LuaEnv;

namespace ScriptTest
{

// Static functions that the tests call from Lua. Make puts each new object into one shared list of
// Refs, First hands the oldest back through a Ref, and the fixture's TearDown destroys what the
// list holds. IsNull takes a raw pointer and RefIsNull a Ref, so both ways of passing an object
// from Lua into C++ are exercised.
struct Scene
{
    static std::vector<Engine::Ref<Engine::GameObject>>& Made()
    {
        // A function static outlives a single test, so TearDown has to clear the list; otherwise
        // First would hand out an object from an earlier test.
        static std::vector<Engine::Ref<Engine::GameObject>> s_Made;
        return s_Made;
    }
    static Engine::GameObject* Make(std::string name)
    {
        Engine::GameObject* go = Engine::GameObject::Create(std::move(name));
        Made().emplace_back(go);
        return go;
    }
    // The front entry stays in the list after its object is destroyed. The Ref returned then reads
    // as null, and Lua sees nil, the same as for an empty list.
    static Engine::Ref<Engine::GameObject> First() { return Made().empty() ? nullptr : Made().front(); }
    static void DestroyNow(Engine::Object* object) { Engine::Object::DestroyImmediate(object); }
    static bool IsNull(Engine::GameObject* go) { return go == nullptr; }
    static bool RefIsNull(Engine::Ref<Engine::GameObject> go) { return !go; }
};

// A component that always lives in the same memory, so the next one made after a destroy has the
// old one's address: what a busy allocator does sooner or later, made certain.
class Reused : public Engine::Component
{
public:
    // Replaces the heap for this class only. AddComponent's allocation of a Reused ends up in the
    // single static slot defined below.
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;

    static Reused* AddTo(Engine::GameObject* go, int value)
    {
        Reused* added = go->AddComponent<Reused>();
        added->m_Value = value;
        return added;
    }

    int m_Value = 0;
};

// Raw bytes have no alignment of their own, so alignas gives the slot what a Reused constructed in
// it needs.
alignas(Reused) unsigned char g_ReusedSlot[sizeof(Reused)];
bool g_ReusedSlotTaken = false;

void* Reused::operator new(std::size_t size)
{
    // One Reused can be alive at a time. A second one fails here instead of being constructed over
    // the first, and so does a request larger than the slot.
    if (size > sizeof g_ReusedSlot || g_ReusedSlotTaken)
    {
        throw std::bad_alloc();
    }
    g_ReusedSlotTaken = true;
    return g_ReusedSlot;
}

void Reused::operator delete(void*) noexcept
{
    // Only the flag changes. The pointer is ignored because there is just one slot, and the next
    // operator new returns that same address.
    g_ReusedSlotTaken = false;
}

}  // namespace ScriptTest

namespace
{

class EngineObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // name and GetInstanceID are bound on Object alone. GameObject and the components reach
        // them through Base, which is why the error texts in the tests say Engine.Object even when
        // the script holds a GameObject.
        ClassBinder<Engine::Object>(env)
            .Property("name", &Engine::Object::name, &Engine::Object::SetName)
            .Method("GetInstanceID", &Engine::Object::GetInstanceID);
        ClassBinder<Engine::GameObject>(env).Base<Engine::Object>().Property("activeSelf",
                                                                             &Engine::GameObject::activeSelf);
        ClassBinder<ScriptTest::Scene>(env)
            .Static("Make", &ScriptTest::Scene::Make)
            .Static("First", &ScriptTest::Scene::First)
            .Static("DestroyNow", &ScriptTest::Scene::DestroyNow)
            .Static("IsNull", &ScriptTest::Scene::IsNull)
            .Static("RefIsNull", &ScriptTest::Scene::RefIsNull);
        ClassBinder<Engine::Component>(env).Base<Engine::Object>();
        ClassBinder<ScriptTest::Reused>(env)
            .Base<Engine::Component>()
            .Static("AddTo", &ScriptTest::Reused::AddTo)
            .Field("m_Value", &ScriptTest::Reused::m_Value);
        // S is a global, so every later chunk of the test can use the short name.
        env.DoString("S = CS.ScriptTest.Scene");
    }

    // Runs before the fixture's members are destroyed, so the VM is still open and may hold
    // userdata for these objects while they go away.
    void TearDown() override
    {
        for (auto& go : ScriptTest::Scene::Made())
        {
            // Objects a test has already destroyed are still listed, so Get is also called on Refs
            // whose object is gone.
            Engine::Object::DestroyImmediate(go.Get());
        }
        ScriptTest::Scene::Made().clear();
    }

    // The text must return at least one value: at(0) throws on an empty result.
    std::string Run(const std::string& text) { return env.DoString(text).at(0).As<std::string>(); }

    // Each test gets a new fixture and so a new VM; globals such as go or old do not carry over.
    LuaEnv env;
};

}  // namespace

TEST_F(EngineObjects, LiveObjectsKeepTheirUserdata)
{
    // Make returns a raw pointer and First a Ref, yet rawequal is true: both lead to the one
    // userdata of the object.
    EXPECT_EQ(Run("local go = S.Make('hero')\n"
                  "return go.name .. tostring(go.activeSelf) .. tostring(rawequal(S.First(), go))"
                  " .. tostring(S.IsNull(go)) .. tostring(S.RefIsNull(go))"),
              "herotruetruefalsefalse");
    // The pattern stops at the first character that is not a letter, digit or dot, so only the
    // type name is compared and not what follows it.
    EXPECT_EQ(Run("local go = S.First() go.name = 'renamed' return tostring(go):match('^[%w.]+')"),
              "Engine.GameObject");
    EXPECT_EQ(ScriptTest::Scene::Made().front()->name(), "renamed");
}

TEST_F(EngineObjects, DestroyedObjectsReadAsGone)
{
    // go is a global here because the chunks below need the same userdata after the object is
    // gone.
    env.DoString("go = S.Make('doomed')");
    Engine::Object::DestroyImmediate(ScriptTest::Scene::Made().front().Get());
    // Reading a property of a dead object gives nil and raises nothing, unlike the method call and
    // the assignment further down.
    EXPECT_EQ(Run("return tostring(go.name) .. ' ' .. tostring(go.activeSelf) .. ' ' .. tostring(go)"),
              "nil nil Engine.GameObject: null");
    // The dead userdata arrives in C++ as a null pointer or a null Ref, depending on the parameter
    // type.
    EXPECT_EQ(Run("return tostring(S.IsNull(go)) .. tostring(S.RefIsNull(go)) .. tostring(S.First())"),
              "truetruenil");
    EXPECT_EQ(Run("local ok, e = pcall(go.GetInstanceID, go) return e"),
              "bad argument #1 to 'Engine.Object.GetInstanceID' (the object of type 'Engine.Object' has been "
              "destroyed)");
    // An assignment is a statement in Lua, so it needs a function around it before pcall can run
    // it.
    EXPECT_EQ(
        Run("local ok, e = pcall(function() go.name = 'x' end) return e"),
        "bad argument #1 to 'Engine.Object.name' (the object of type 'Engine.Object' has been destroyed)");
    // Objects made afterwards (perhaps at the same address) are not mistaken for the dead one.
    EXPECT_EQ(Run("local names = {} for i = 1, 20 do names[i] = S.Make('new' .. i).name end\n"
                  "return names[1] .. names[20]"),
              "new1new20");
}

TEST_F(EngineObjects, DestroyedFromLuaThroughTheEngine)
{
    EXPECT_EQ(Run("local go = S.Make('short')\nS.DestroyNow(go)\nreturn tostring(go.name)"), "nil");
}

// The old userdata stays in Lua's identity cache under the address; the new object must not be
// taken for the dead one.
TEST_F(EngineObjects, AnObjectMadeWhereADestroyedOneWasGetsAUserdataOfItsOwn)
{
    // The global old keeps the first component's userdata from being collected, so it is still
    // there when the address is used again.
    env.DoString("holder = S.Make('holder')\nold = CS.ScriptTest.Reused.AddTo(holder, 1)");
    Engine::GameObject* holder = ScriptTest::Scene::Made().front().Get();
    // Kept for its address. After the destroy below it is only compared, never dereferenced.
    auto* first = holder->GetComponent<ScriptTest::Reused>();
    ASSERT_NE(first, nullptr);
    // This has to free the slot, or the second AddTo would end in bad_alloc.
    Engine::Object::DestroyImmediate(first);
    ASSERT_EQ(holder->GetComponent<ScriptTest::Reused>(), nullptr);

    env.DoString("new = CS.ScriptTest.Reused.AddTo(holder, 2)");
    ASSERT_EQ(holder->GetComponent<ScriptTest::Reused>(), first);  // the same address
    // The slot now holds a live object with the value 2. If userdata were matched by address
    // alone, old would read 2 as well and rawequal would be true.
    EXPECT_EQ(
        Run("return tostring(new.m_Value) .. ' ' .. tostring(old.m_Value) .. ' ' .. tostring(rawequal(old, "
            "new))"),
        "2 nil false");
}
