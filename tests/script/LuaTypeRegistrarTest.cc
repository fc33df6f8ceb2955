// One declaration per class, read by the type registry and by the Lua binder: scene fields reach
// both, script-only members only Lua, scene-only fields only the registry; bases chain in Lua and
// flatten in the registry; the engine's widgets reach their Component and Behaviour members.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrel/engine/EngineTypes.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/script/LuaEnv.h"
#include "kestrel/script/LuaTypeRegistrar.h"
#include "support/EngineTest.h"

namespace DeclarationTest
{

// Has no Describe of its own: FuelGauge describes its one field with the lambda passed for
// m_Steps, so a new member here stays out of the registry until that lambda names it.
struct Step
{
    int Weight = 0;
};

class Gauge : public Engine::ScriptBehaviour
{
public:
    // Runs once for the scene registrar and once for the Lua registrar, with D as whatever
    // describer each one supplies. Every call in the body must therefore compile against both,
    // even where one of them has no use for the member.
    template <class D>
    static void Describe(D& d)
    {
        // The word template is needed because d has a dependent type; without it the < would parse
        // as less-than.
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("m_Level", &Gauge::m_Level)
            .Property("Doubled", &Gauge::Doubled)
            .Method("Raise", &Gauge::Raise);
    }

    int Doubled() const { return 2 * m_Level; }
    void Raise(int by) { m_Level += by; }

    int m_Level = 1;
};

class FuelGauge final : public Gauge
{
public:
    // Hides Gauge's Describe instead of extending it, so the Base call is what brings m_Level,
    // Doubled and Raise in. The order of the calls is visible outside: the registry lists base
    // fields first, then these as declared.
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Gauge>();
        // The dot in "m_Limits.Max" is part of a name and matches no nested struct: the two
        // lambdas map it onto the plain int m_Max. The unary plus on the Units lambda turns it
        // into a function pointer.
        d.Field("m_Unit", &FuelGauge::m_Unit)
            .Field("m_Steps", &FuelGauge::m_Steps, [](auto& step) { step.Field("Weight", &Step::Weight); })
            .Field("m_Peers", &FuelGauge::m_Peers)
            .SceneProperty(
                "m_Limits.Max", Engine::FieldKind::Int,
                [](FuelGauge& g, const Engine::FieldValue& v)
                { g.m_Max = Engine::FieldValueAs<int>(v, "max"); },
                [](const FuelGauge& g) -> Engine::FieldValue { return g.m_Max; })
            .Static(
                "Units", +[] { return 3; })
            .Constant("Kind", std::string("fuel"));
    }

    std::string m_Unit = "l";
    std::vector<Step> m_Steps;
    std::vector<Engine::Ref<Engine::GameObject>> m_Peers;
    int m_Max = 0;
};

// Kept generic so that SetUp can pass either registrar; the name string is what scene files give
// as "type".
template <class R>
void RegisterTestTypes(R& r)
{
    r.template Component<FuelGauge>("Test.FuelGauge");
}

}  // namespace DeclarationTest

namespace
{

using DeclarationTest::FuelGauge;

// Keeps the registry's order, which the first test compares as well as the names.
std::vector<std::string> FieldNames(const Engine::ComponentType& type)
{
    std::vector<std::string> names;
    for (const Engine::FieldInfo& field : type.fields())
    {
        names.push_back(field.name);
    }
    return names;
}

class LuaTypeRegistrarTest : public EngineTesting::EngineTest
{
protected:
    // The scene registrar takes no environment; its result is read back through TypeRegistry. The
    // Lua registrar writes into env, and the engine types go in ahead of the test types that name
    // Engine::ScriptBehaviour as a base.
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        DeclarationTest::RegisterTestTypes(scene);
        Script::LuaTypeRegistrar lua(env);
        Engine::RegisterEngineTypes(lua);
        DeclarationTest::RegisterTestTypes(lua);
    }

    // Takes the first result, so the chunk must return at least one value.
    std::string Eval(const std::string& chunk) { return env.DoString(chunk).at(0).As<std::string>(); }

    Script::LuaEnv env;
};

TEST_F(LuaTypeRegistrarTest, TheRegistryGetsTheSceneFieldsOfTheClassAndItsBasesOnly)
{
    const Engine::ComponentType& type = Engine::TypeRegistry::Get("Test.FuelGauge");
    EXPECT_EQ(FieldNames(type),
              (std::vector<std::string>{"m_Level", "m_Unit", "m_Steps", "m_Peers", "m_Limits.Max"}));
}

TEST_F(LuaTypeRegistrarTest, OneSceneFileAndLuaSeeTheSameFieldsAndLuaReachesTheBaseChain)
{
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Tank", "components": [{"type": "Test.FuelGauge", "fields": {
            "m_Level": 4, "m_Unit": "gal", "m_Steps": [{"Weight": 2}], "m_Limits.Max": 9}}]}]})",
                                            "tank.json");
    auto* gauge = Engine::GameObject::Find("Tank")->GetComponent<FuelGauge>();
    ASSERT_NE(gauge, nullptr);
    // The pointer is handed over as a plain Component, yet the chunk below uses FuelGauge members:
    // the binding has to go by the object's real class, not by the static type.
    env.SetGlobal("gauge", static_cast<Engine::Component*>(gauge));
    // The scene set m_Level to 4, so Raise(1) gives 5 and Doubled 10. Raise and Doubled come from
    // Gauge, enabled and gameObject from further up the chain.
    EXPECT_EQ(Eval("gauge:Raise(1)\n"
                   "gauge.m_Unit = gauge.m_Unit .. '!'\n"
                   "gauge.enabled = false\n"
                   "return gauge.m_Level .. ' ' .. gauge.Doubled .. ' ' .. gauge.m_Unit .. ' ' ..\n"
                   "    gauge.gameObject.name .. ' ' .. gauge.transform.name .. ' ' ..\n"
                   "    CS.DeclarationTest.FuelGauge.Units() .. ' ' .. CS.DeclarationTest.FuelGauge.Kind"),
              "5 10 gal! Tank Tank 3 fuel");
    EXPECT_EQ(gauge->m_Level, 5);
    EXPECT_EQ(gauge->m_Unit, "gal!");
    // The 9 arrived through the SceneProperty setter, as no field is declared for m_Max itself.
    EXPECT_EQ(gauge->m_Max, 9);
    EXPECT_FALSE(gauge->enabled());
    // Scene-only declarations are no Lua members.
    EXPECT_EQ(Eval("return tostring(gauge.m_Steps) .. ' ' .. tostring(gauge.m_Peers) .. ' ' ..\n"
                   "    tostring(gauge['m_Limits.Max'])"),
              "nil nil nil");
}

TEST_F(LuaTypeRegistrarTest, TheEngineWidgetsReachTheirBasesAndSceneFieldsFromLua)
{
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Badge", "components": [{"type": "Image", "fields": {
            "m_Color": [1, 0, 0, 1], "m_FillAmount": 0.25}}]}]})",
                                            "badge.json");
    auto* image = Engine::GameObject::Find("Badge")->GetComponent<Engine::Image>();
    env.SetGlobal("image", image);
    // Writing 2 goes through the fillAmount property, which clamps to 1, and m_FillAmount then
    // reads that stored value instead of the 0.25 from the scene. The colour [1, 0, 0, 1] gives g
    // as 0.0 and r as 1.0.
    EXPECT_EQ(Eval("image.fillAmount = 2\n"
                   "image.enabled = false\n"
                   "return image.m_FillAmount .. ' ' .. image.color.g .. ' ' .. image.m_Color.r .. ' ' ..\n"
                   "    image.gameObject.name .. ' ' .. image.transform.name"),
              "1.0 0.0 1.0 Badge Badge");
    EXPECT_FALSE(image->enabled());
    EXPECT_EQ(image->fillAmount(), 1.0f) << "the property keeps its clamp";
}

}  // namespace
