// UIDepth in a headless scene: the canvas and ray caster at start, UpdateOrder, renderer orders
// with and without recursion, and its scene fields.
#include <gtest/gtest.h>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneTypeRegistrar.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/rendering/MeshRenderer.h"
#include "kestrel/engine/rendering/ParticleSystemRenderer.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/GraphicRaycaster.h"
#include "kestrel/ui/UIDepth.h"
#include "kestrel/ui/UiTypes.h"
#include "support/EngineTest.h"

namespace
{

// Registers the UI types for scenes, which the lookup of "UIDepth" by name needs. The tests set
// the fields of a UIDepth first and then either run a frame, so that the component starts, or call
// UpdateOrder directly.
class UIDepthTest : public EngineTesting::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::SceneTypeRegistrar scene;
        KTOV_Lumen::Slot::RegisterUiTypes(scene);
    }

    // Creates an object and hangs it under parent; the result is active until a test switches it
    // off.
    Engine::GameObject* Child(Engine::GameObject* parent, const char* name)
    {
        Engine::GameObject* child = Engine::GameObject::Create(name);
        child->transform()->SetParent(parent->transform());
        return child;
    }
};

TEST_F(UIDepthTest, UiObjectGetsAnOverridingCanvasAndARaycasterWhenItStarts)
{
    Engine::GameObject* go = Engine::GameObject::Create("Panel");
    UIDepth* depth = go->AddComponent<UIDepth>();
    depth->order = 120;
    // Adding the component and setting its order create nothing yet. The canvas comes with the
    // start in the first frame, so fields set before that frame still count.
    EXPECT_EQ(go->GetComponent<Engine::Canvas>(), nullptr);

    player().Tick(0.02f);

    const Engine::Canvas* canvas = go->GetComponent<Engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    // A nested canvas uses its own sorting order only when it overrides sorting, so the order
    // alone would have no effect.
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 120);
    EXPECT_NE(go->GetComponent<Engine::GraphicRaycaster>(), nullptr);
}

TEST_F(UIDepthTest, UpdateOrderReusesTheCanvasAndAddsNoRaycaster)
{
    Engine::GameObject* go = Engine::GameObject::Create("Panel");
    Engine::Canvas* own = go->AddComponent<Engine::Canvas>();
    UIDepth* depth = go->AddComponent<UIDepth>();
    depth->order = 7;

    // Called without a frame, so the component has not started. That isolates UpdateOrder: it
    // applies the order, while the ray caster belongs to the start.
    depth->UpdateOrder();

    // An existing canvas is taken over, not doubled.
    EXPECT_EQ(go->GetComponents<Engine::Canvas>().size(), 1u);
    EXPECT_EQ(own->sortingOrder(), 7);
    EXPECT_TRUE(own->overrideSorting());
    EXPECT_EQ(go->GetComponent<Engine::GraphicRaycaster>(), nullptr);
}

TEST_F(UIDepthTest, NonUiObjectSetsItsRenderersOrderWithOrWithoutDescendants)
{
    struct Case
    {
        bool recurOnRenderers;
        int expectedChildOrder;
    };
    // With recursion the child's renderer gets 40 like its parent's; without it the child stays at
    // 0, the order it began with.
    for (const Case& c : {Case{true, 40}, Case{false, 0}})
    {
        SCOPED_TRACE(c.recurOnRenderers);
        Engine::GameObject* car = Engine::GameObject::Create("Car");
        auto* own = car->AddComponent<Engine::MeshRenderer>();
        Engine::GameObject* sparks = Child(car, "Sparks");
        // The child is inactive on purpose: the recursion has to reach renderers on inactive
        // objects too.
        sparks->SetActive(false);
        auto* particles = sparks->AddComponent<Engine::ParticleSystemRenderer>();
        UIDepth* depth = car->AddComponent<UIDepth>();
        // These fields are set before the tick because the start reads them. With isUI false the
        // order goes to renderers and no canvas is added.
        depth->isUI = false;
        depth->recurOnRenderers = c.recurOnRenderers;
        depth->order = 40;

        player().Tick(0.02f);

        EXPECT_EQ(own->sortingOrder(), 40);
        EXPECT_EQ(particles->sortingOrder(), c.expectedChildOrder);
        EXPECT_EQ(car->GetComponent<Engine::Canvas>(), nullptr);
        // Removes the object at once rather than at the end of a frame, so nothing of this case is
        // left for the next one.
        Engine::Object::DestroyImmediate(car);
    }
}

// Scene data knows a component only by its type name and field names, so these strings are a
// contract: renaming a field without keeping its registered name breaks this test.
TEST_F(UIDepthTest, ScenesSetItsFieldsByName)
{
    const Engine::ComponentType& type = Engine::TypeRegistry::Get("UIDepth");
    Engine::GameObject* go = Engine::GameObject::Create("Panel");
    Engine::Component* component = type.AddTo(*go);
    Engine::TypeRegistry::SetField(*component, "order", 5);
    Engine::TypeRegistry::SetField(*component, "isUI", false);
    Engine::TypeRegistry::SetField(*component, "recurOnRenderers", false);
    Engine::TypeRegistry::SetField(*component, "m_DontSetByParent", true);

    // AddTo returns the base class; the cast also proves that the name created a UIDepth.
    const auto* depth = dynamic_cast<UIDepth*>(component);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->order, 5);
    EXPECT_FALSE(depth->isUI);
    EXPECT_FALSE(depth->recurOnRenderers);
    EXPECT_TRUE(depth->DontSetByParent());
}

}  // namespace
