// Transform hierarchy: parents, sibling order, lookup by name and path.
#include <gtest/gtest.h>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::GameObject;
using Engine::Transform;

// Builds one small tree of named objects before each test and checks that parenting, sibling order
// and path lookup agree with each other. Tests reshape the tree with SetParent and the sibling
// setters, then read it back through Find, GetPath, the child counts and the scene's root list.
// Two children of root share the name a, so a lookup by that name depends on sibling order.
class TransformTest : public EngineTest
{
protected:
    // root/{a/{b/{c}}, a2, a(second)}
    void SetUp() override
    {
        EngineTest::SetUp();
        root = Make("root", nullptr);
        a = Make("a", root);
        b = Make("b", a);
        c = Make("c", b);
        a2 = Make("a2", root);
        secondA = Make("a", root);
    }

    Transform* Make(const char* name, Transform* parent)
    {
        Transform* t = GameObject::Create(name)->transform();
        // Children join at the end, so call order in SetUp gives a, a2 and secondA the indices 0,
        // 1 and 2.
        t->SetParent(parent);
        return t;
    }

    Transform* root = nullptr;
    Transform* a = nullptr;
    Transform* b = nullptr;
    Transform* c = nullptr;
    Transform* a2 = nullptr;
    Transform* secondA = nullptr;
};

TEST_F(TransformTest, FindByNameAndPath)
{
    struct Case
    {
        const char* path;
        Transform* expected;
    };
    const Case cases[] = {
        {"a", a},  // the first match in sibling order
        {"a/b", b},
        {"a/b/c", c},
        {"a2", a2},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(root->Find(test.path), test.expected) << test.path;
    }
    // Find starts at the children and matches case: b is a grandchild, so its bare name misses,
    // and a doubled, leading or trailing slash matches nothing.
    for (const char* missing : {"", "b", "a/c", "a/b/c/d", "a//b", "/a", "a/", "A"})
    {
        EXPECT_EQ(root->Find(missing), nullptr) << '"' << missing << '"';
    }
    // Inactive objects are found too.
    b->gameObject()->SetActive(false);
    EXPECT_EQ(root->Find("a/b/c"), c);
}

TEST_F(TransformTest, ParentsChildrenAndPaths)
{
    EXPECT_EQ(c->parent(), b);
    EXPECT_EQ(c->root(), root);
    EXPECT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->GetChild(1), a2);
    // Three children make 0 to 2 the valid range; an index past either end throws.
    EXPECT_THROW(root->GetChild(3), Engine::EngineException);
    EXPECT_THROW(root->GetChild(-1), Engine::EngineException);
    EXPECT_EQ(c->GetPath(), "root/a/b/c");
    EXPECT_TRUE(c->IsChildOf(a));
    EXPECT_TRUE(c->IsChildOf(c));
    EXPECT_FALSE(a->IsChildOf(c));
}

TEST_F(TransformTest, SiblingIndexOrdersChildrenAndRoots)
{
    EXPECT_EQ(a->GetSiblingIndex(), 0);
    EXPECT_EQ(secondA->GetSiblingIndex(), 2);
    secondA->SetAsFirstSibling();
    EXPECT_EQ(root->Find("a"), secondA);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    // Out-of-range indices are clamped: 99 becomes the last index, 2, and -5 becomes 0.
    a->SetSiblingIndex(99);
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    a->SetSiblingIndex(-5);
    EXPECT_EQ(a->GetSiblingIndex(), 0);

    Transform* other = Make("other", nullptr);
    // Roots are siblings of each other too: root holds index 0, so the new one gets 1.
    EXPECT_EQ(other->GetSiblingIndex(), 1);
    other->SetAsFirstSibling();
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().GetRootGameObjects().front(), other->gameObject());
}

TEST_F(TransformTest, ReparentingMovesBetweenRootsAndChildren)
{
    const auto scene = Engine::SceneManager::GetActiveScene();
    EXPECT_EQ(scene.rootCount(), 1);
    b->SetParent(nullptr);
    // The handle taken before the move must report the live count.
    EXPECT_EQ(scene.rootCount(), 2);
    EXPECT_EQ(a->childCount(), 0);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(c->GetPath(), "b/c");
    b->SetParent(a2);
    EXPECT_EQ(scene.rootCount(), 1);
    EXPECT_EQ(root->Find("a2/b/c"), c);
}

TEST_F(TransformTest, AParentBelowTheChildIsRefused)
{
    EXPECT_THROW(a->SetParent(c), Engine::EngineException);
    EXPECT_THROW(a->SetParent(a), Engine::EngineException);
    // A refused call leaves the hierarchy as it was.
    EXPECT_EQ(a->parent(), root);
    EXPECT_EQ(c->GetPath(), "root/a/b/c");
}

}  // namespace
}  // namespace EngineTesting
