// UIOrder in a headless scene: reading, setting and re-basing UIDepth orders over a tree, the
// saturation near the int limits, and clearing an object's order.
#include <gtest/gtest.h>

#include <limits>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/GraphicRaycaster.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/ui/UIDepth.h"
#include "kestrel/ui/UIOrder.h"
#include "support/EngineTest.h"

namespace
{

// The tests build small trees of UIDepth objects, call one UIOrder function on the top, and
// compare two things: the order stored in each UIDepth and the order its canvas shows. The two
// differ until an order is applied.
class UIOrderTest : public EngineTesting::EngineTest
{
protected:
    // Only stores the order; no canvas exists until the component starts or an order is applied to
    // it.
    static Engine::GameObject* WithDepth(const char* name, int order, Engine::GameObject* parent = nullptr)
    {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        if (parent != nullptr)
        {
            go->transform()->SetParent(parent->transform());
        }
        go->AddComponent<UIDepth>()->order = order;
        return go;
    }

    static int Order(Engine::GameObject* go) { return go->GetComponent<UIDepth>()->order; }
    // Gives -1 for an object without a canvas, which here means that its order was never applied.
    static int CanvasOrder(Engine::GameObject* go)
    {
        const Engine::Canvas* canvas = go->GetComponent<Engine::Canvas>();
        return canvas ? canvas->sortingOrder() : -1;
    }
};

TEST_F(UIOrderTest, GetUIOrderIsZeroWithoutDepthAndSetUIOrderAddsOne)
{
    Engine::GameObject* go = Engine::GameObject::Create("Panel");
    EXPECT_EQ(UIOrder::GetUIOrder(go), 0);

    // Adds the missing UIDepth and applies the order at once: the canvas shows 50 although no
    // frame has run.
    UIOrder::SetUIOrder(go, 50, false);

    ASSERT_NE(go->GetComponent<UIDepth>(), nullptr);
    EXPECT_EQ(UIOrder::GetUIOrder(go), 50);
    EXPECT_EQ(CanvasOrder(go), 50);
    EXPECT_THROW(UIOrder::GetUIOrder(nullptr), VEX::Kestrel::Core::ArgumentNullException);
    EXPECT_THROW(UIOrder::SetUIOrder(nullptr, 1, true), VEX::Kestrel::Core::ArgumentNullException);
}

TEST_F(UIOrderTest, SetUIOrderWithoutForceLeavesAnUnchangedTreeAlone)
{
    Engine::GameObject* parent = WithDepth("Parent", 300);
    Engine::GameObject* child = WithDepth("Child", 205, parent);

    // The order is already 300, so without force the call ends there: the child keeps 205 and no
    // canvas appears.
    UIOrder::SetUIOrder(parent, 300, false);
    EXPECT_EQ(Order(child), 205);
    EXPECT_EQ(CanvasOrder(parent), -1);

    // Force does the whole work for the same value. The child becomes 300 + 205 % 100 = 305, and
    // both canvases follow.
    UIOrder::SetUIOrder(parent, 300, true);
    EXPECT_EQ(Order(parent), 300);
    EXPECT_EQ(CanvasOrder(parent), 300);
    EXPECT_EQ(Order(child), 305);
    EXPECT_EQ(CanvasOrder(child), 305);
}

// A descendant gets the new order plus the remainder of its own by 100. B lies under A but counts
// from the parent's 300, not from A's 305: 300 + 17 = 317. The remainder keeps its sign in C++, so
// -5 gives 295.
TEST_F(UIOrderTest, SetUIOrderReBasesDescendantsKeepingTheirLastTwoDigits)
{
    Engine::GameObject* parent = WithDepth("Parent", 100);
    Engine::GameObject* a = WithDepth("A", 205, parent);
    Engine::GameObject* b = WithDepth("B", 17, a);
    Engine::GameObject* negative = WithDepth("Negative", -5, parent);
    Engine::GameObject* keeps = WithDepth("Keeps", 205, parent);
    // The flag protects this object alone. Its child is still visited and goes from 42 to 342.
    keeps->GetComponent<UIDepth>()->SetDontSetByParent(true);
    Engine::GameObject* belowKeeps = WithDepth("BelowKeeps", 42, keeps);
    Engine::GameObject* hidden = WithDepth("Hidden", 250, parent);
    // Inactive objects are re-based as well, 250 to 350, so they fit when they are shown again.
    hidden->SetActive(false);
    Engine::GameObject* plain = Engine::GameObject::Create("Plain");
    plain->transform()->SetParent(parent->transform());

    UIOrder::SetUIOrder(parent, 300, false);

    EXPECT_EQ(Order(a), 305);
    EXPECT_EQ(Order(b), 317);
    EXPECT_EQ(Order(negative), 295);
    EXPECT_EQ(Order(keeps), 205);
    EXPECT_EQ(Order(belowKeeps), 342);
    EXPECT_EQ(Order(hidden), 350);
    EXPECT_EQ(plain->GetComponent<UIDepth>(), nullptr);
}

// The smallest order is 205; the 7 is protected by its flag and does not count. The base 1000 then
// gets each distance from 205, reduced by 100: the root has 45, the child 0, and the grandchild
// 105, which leaves 5.
TEST_F(UIOrderTest, ResetUIOrderReBasesOnTheSmallestWithoutApplying)
{
    Engine::GameObject* root = WithDepth("Root", 250);
    Engine::GameObject* child = WithDepth("Child", 205, root);
    Engine::GameObject* grandchild = WithDepth("Grandchild", 310, child);
    Engine::GameObject* keeps = WithDepth("Keeps", 7, root);
    keeps->GetComponent<UIDepth>()->SetDontSetByParent(true);
    child->GetComponent<UIDepth>()->UpdateOrder();

    UIOrder::ResetUIOrder(root, 1000);

    EXPECT_EQ(Order(root), 1045);
    EXPECT_EQ(Order(child), 1000);
    EXPECT_EQ(Order(grandchild), 1005);
    EXPECT_EQ(Order(keeps), 7);
    // The canvas still shows what UpdateOrder applied before the reset; the new orders need
    // another apply to be seen.
    EXPECT_EQ(CanvasOrder(child), 205);
}

TEST_F(UIOrderTest, OrdersNearTheIntLimitsSaturate)
{
    Engine::GameObject* parent = WithDepth("Parent", 0);
    Engine::GameObject* child = WithDepth("Child", 99, parent);

    // Adding the child's 99 would pass the largest int by 89, and signed overflow is undefined in
    // C++. The sum has to stop at the limit.
    UIOrder::SetUIOrder(parent, std::numeric_limits<int>::max() - 10, false);

    EXPECT_EQ(Order(child), std::numeric_limits<int>::max());
}

TEST_F(UIOrderTest, ClearUIOrderRemovesDepthRaycasterAndCanvasAtTheFrameEnd)
{
    Engine::GameObject* go = WithDepth("Panel", 10);
    // The first frame starts the UIDepth, which adds the canvas and the ray caster that are to be
    // removed.
    player().Tick(0.02f);
    ASSERT_NE(go->GetComponent<Engine::GraphicRaycaster>(), nullptr);

    UIOrder::ClearUIOrder(go);
    // Removal waits for the end of the frame, so code that runs in the same frame still finds the
    // components.
    EXPECT_NE(go->GetComponent<UIDepth>(), nullptr);
    player().Tick(0.02f);

    EXPECT_EQ(go->GetComponent<UIDepth>(), nullptr);
    EXPECT_EQ(go->GetComponent<Engine::GraphicRaycaster>(), nullptr);
    EXPECT_EQ(go->GetComponent<Engine::Canvas>(), nullptr);
    // A second call finds nothing to remove and must not fail.
    EXPECT_NO_THROW(UIOrder::ClearUIOrder(go));
}

}  // namespace
