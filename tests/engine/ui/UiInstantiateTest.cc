// Copying a game object: registered fields and flags copied, references inside the copy remapped,
// hooks only once the whole copy exists.
#include <gtest/gtest.h>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "support/EngineTest.h"

namespace EngineTesting
{

namespace
{

// Copies game objects with Instantiator and checks what the copy holds and when it wakes. Linked
// carries a plain value and references to objects inside and outside the copied tree;
// DeclareLinked registers those fields, and the fixture registers the type before each test. Its
// Awake counts its runs and records whether the child was already in place, which shows whether
// hooks waited for the finished copy.
class Linked : public Engine::ScriptBehaviour
{
public:
    int m_Value = 0;
    Engine::Ref<Engine::GameObject> m_Child;
    Engine::Ref<Engine::GameObject> m_Outside;
    Engine::Ref<Engine::Image> m_Image;

    bool childLinkedAtAwake = false;
    int awakeCount = 0;

protected:
    void Awake() override
    {
        ++awakeCount;
        // True only if the reference is set and already leads to a child of this very object. A
        // copy still pointing at the original's child would give false, as that child's parent is
        // another transform.
        childLinkedAtAwake = m_Child && m_Child->transform()->parent() == transform();
    }
};

// awakeCount and childLinkedAtAwake are left out on purpose of the copied fields: a copy starts
// them afresh, so its count of 1 means one Awake of its own.
void DeclareLinked(Engine::ComponentTypeBuilder<Linked>& type)
{
    type.Field("m_Value", &Linked::m_Value)
        .Field("m_Child", &Linked::m_Child)
        .Field("m_Outside", &Linked::m_Outside)
        .Field("m_Image", &Linked::m_Image);
}

}  // namespace

class UiInstantiateTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Engine::TypeRegistry::Register<Linked>("Test.UiLinked", &DeclareLinked);
    }
};

TEST_F(UiInstantiateTest, ACopyHasTheFieldsAndPointsAtItsOwnParts)
{
    auto* outside = Engine::GameObject::Create("Outside");
    auto* original = Engine::GameObject::Create("Block");
    auto* rect = original->AddComponent<Engine::RectTransform>();
    rect->SetSizeDelta({30, 40});
    auto* child = Engine::GameObject::Create("Icon");
    child->transform()->SetParent(original->transform());
    auto* image = child->AddComponent<Engine::Image>();
    image->SetColor({0, 1, 0, 1});
    image->SetEnabled(false);
    auto* linked = original->AddComponent<Linked>();
    linked->m_Value = 5;
    linked->m_Child = child;
    linked->m_Outside = outside;
    linked->m_Image = image;
    auto* hidden = Engine::GameObject::Create("Hidden");
    hidden->transform()->SetParent(original->transform());
    hidden->SetActive(false);

    auto* parent = Engine::GameObject::Create("Parent");
    // Instantiating a component copies its whole game object with the children, and returns the
    // matching component on the copy.
    Linked* copied = Engine::Instantiator::Instantiate(*linked, parent->transform());
    ASSERT_NE(copied, nullptr);
    Engine::GameObject* copy = copied->gameObject();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->name(), "Block(Clone)");
    EXPECT_EQ(copy->transform()->parent(), parent->transform());
    EXPECT_EQ(copy->GetComponent<Engine::RectTransform>()->sizeDelta(), (Engine::Vector2{30, 40}));
    EXPECT_EQ(copied->m_Value, 5);

    // Only the root's name gets "(Clone)", so the child is still found as "Icon".
    Engine::Transform* icon = copy->transform()->Find("Icon");
    ASSERT_NE(icon, nullptr);
    // References to parts of the copied tree must lead to the copy's own parts, while m_Outside,
    // which is not in that tree, keeps its target.
    EXPECT_EQ(copied->m_Child.Get(), icon->gameObject());
    EXPECT_EQ(copied->m_Image.Get(), icon->gameObject()->GetComponent<Engine::Image>());
    EXPECT_EQ(copied->m_Outside.Get(), outside);
    EXPECT_EQ(copied->m_Image->color(), (Engine::Color{0, 1, 0, 1}));
    EXPECT_FALSE(copied->m_Image->enabled());
    EXPECT_FALSE(copy->transform()->Find("Hidden")->gameObject()->activeSelf());

    EXPECT_EQ(copied->awakeCount, 1);
    EXPECT_TRUE(copied->childLinkedAtAwake);
    EXPECT_EQ(linked->awakeCount, 1);  // the original is untouched
}

TEST_F(UiInstantiateTest, ACopyUnderAnInactiveParentStaysAsleep)
{
    auto* original = Engine::GameObject::Create("Block");
    original->AddComponent<Linked>();
    auto* pool = Engine::GameObject::Create("Pool");
    pool->SetActive(false);
    Engine::GameObject* copy = Engine::Instantiator::Instantiate(*original, pool->transform());
    // The copy keeps its own active flag; only the inactive parent holds it back. Awake therefore
    // waits, and runs once when the pool is activated.
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_FALSE(copy->activeInHierarchy());
    EXPECT_EQ(copy->GetComponent<Linked>()->awakeCount, 0);
    pool->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Linked>()->awakeCount, 1);
}

}  // namespace EngineTesting
