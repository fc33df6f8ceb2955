// Transform poses: world and local round trips through a rotated, unevenly scaled three-level
// hierarchy, re-parenting that keeps or drops the world pose, turning and moving, the
// RectTransform that takes the transform's place, and poses (and tags) in scene files and copies.
#include <gtest/gtest.h>

#include <cmath>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "support/EngineTest.h"
#include "support/FloatBits.h"

namespace EngineTesting
{
namespace
{

using namespace KestrelTest;

using Engine::GameObject;
using Engine::Matrix4x4;
using Engine::Quaternion;
using Engine::Space;
using Engine::Transform;
using Engine::Vector3;

// Same rotation (q or -q) within an angle in degrees.
::testing::AssertionResult SameTurn(Quaternion actual, Quaternion expected, float degrees = 1e-3f)
{
    const float angle = Quaternion::Angle(actual, expected);
    if (angle <= degrees)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rotations " << angle << " degrees apart";
}

class TransformPoseTest : public EngineTest
{
protected:
    // root -> mid -> leaf, each moved, turned and unevenly scaled.
    void SetUp() override
    {
        EngineTest::SetUp();
        root = Make("root", nullptr, {1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 1, 0.5f});
        mid = Make("mid", root, {-4, 0.5f, 2}, Quaternion::Euler(-35, 60, 5), {1, 3, 1.5f});
        leaf = Make("leaf", mid, {0.25f, -1, 7}, Quaternion::Euler(80, -15, 45), {0.5f, 0.5f, 2});
    }

    static Transform* Make(const char* name, Transform* parent, Vector3 position, Quaternion rotation,
                           Vector3 scale)
    {
        Transform* t = GameObject::Create(name)->transform();
        t->SetParent(parent, false);
        t->SetLocalPosition(position);
        t->SetLocalRotation(rotation);
        t->SetLocalScale(scale);
        return t;
    }

    Transform* root = nullptr;
    Transform* mid = nullptr;
    Transform* leaf = nullptr;
};

TEST_F(TransformPoseTest, TheWorldPoseComposesTheLocalOnes)
{
    const Matrix4x4 chain = Matrix4x4::TRS(root->localPosition(), root->localRotation(), root->localScale()) *
                            Matrix4x4::TRS(mid->localPosition(), mid->localRotation(), mid->localScale()) *
                            Matrix4x4::TRS(leaf->localPosition(), leaf->localRotation(), leaf->localScale());
    EXPECT_EQ(leaf->localToWorldMatrix(), chain);
    EXPECT_EQ(leaf->position(), chain.MultiplyPoint3x4(Vector3::zero()));
    EXPECT_TRUE(
        SameTurn(leaf->rotation(), root->localRotation() * mid->localRotation() * leaf->localRotation()));
    EXPECT_TRUE(Near(leaf->TransformPoint({1, 2, 3}), chain.MultiplyPoint3x4({1, 2, 3}), 0));
    EXPECT_TRUE(Near(leaf->TransformVector({1, 2, 3}), chain.MultiplyVector({1, 2, 3}), 0));
    EXPECT_TRUE(Near(leaf->forward(), leaf->rotation() * Vector3::forward(), 0));
    EXPECT_NEAR(leaf->TransformDirection({0, 3, 4}).magnitude(), 5.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(leaf->right(), leaf->up()), 0.0f, 1e-6f);
    EXPECT_TRUE(Near(Vector3::Cross(leaf->right(), leaf->up()), leaf->forward(), 1e-6f));
}

TEST_F(TransformPoseTest, WorldAndLocalRoundTrips)
{
    for (const Vector3 p : {Vector3{1, 2, 3}, Vector3{-50, 0.125f, 9}, Vector3::zero()})
    {
        EXPECT_TRUE(
            Near(leaf->InverseTransformPoint(leaf->TransformPoint(p)), p, 2e-5f * (1 + p.magnitude())));
        EXPECT_TRUE(
            Near(leaf->InverseTransformVector(leaf->TransformVector(p)), p, 2e-5f * (1 + p.magnitude())));
        EXPECT_TRUE(Near(leaf->InverseTransformDirection(leaf->TransformDirection(p)), p,
                         2e-6f * (1 + p.magnitude())));
    }
    const Matrix4x4 roundTrip = leaf->worldToLocalMatrix() * leaf->localToWorldMatrix();
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(roundTrip[i], Matrix4x4::identity()[i], 2e-5f) << i;
    }

    leaf->SetPosition({10, -20, 30});
    EXPECT_TRUE(Near(leaf->position(), {10, -20, 30}, 1e-4f));
    const Quaternion wanted = Quaternion::Euler(33, 210, -70);
    leaf->SetRotation(wanted);
    EXPECT_TRUE(SameTurn(leaf->rotation(), wanted));
    leaf->SetEulerAngles({15, 100, 200});
    EXPECT_TRUE(Near(leaf->eulerAngles(), {15, 100, 200}, 2e-3f));
    // The local angles read back in [0, 360).
    leaf->SetLocalEulerAngles({-10, 370, 0});
    EXPECT_TRUE(Near(leaf->localEulerAngles(), {350, 10, 0}, 1e-3f));
    // A unit rotation is stored as given; a long one is normalised.
    leaf->SetLocalRotation(wanted);
    EXPECT_EQ(leaf->localRotation(), wanted);
    leaf->SetLocalRotation({0, 0, 0, 2});
    EXPECT_EQ(leaf->localRotation(), Quaternion::identity());
}

TEST_F(TransformPoseTest, LossyScaleIsExactWhereNoParentScaleShearsATurnedChild)
{
    // Nothing turned: the axis scales multiply.
    root->SetLocalRotation(Quaternion::identity());
    mid->SetLocalRotation(Quaternion::identity());
    leaf->SetLocalRotation(Quaternion::identity());
    EXPECT_EQ(leaf->lossyScale(), (Vector3{1, 1.5f, 1.5f}));
    // Turned everywhere under even scales: still the product.
    root->SetLocalScale({2, 2, 2});
    mid->SetLocalScale({-0.5f, -0.5f, -0.5f});
    root->SetLocalRotation(Quaternion::Euler(10, 20, 30));
    leaf->SetLocalRotation(Quaternion::Euler(80, -15, 45));
    EXPECT_TRUE(Near(leaf->lossyScale(), {-0.5f, -0.5f, -2}, 1e-6f));
    // Scale 0 makes the pose singular: the inverse is zero, not NaN.
    mid->SetLocalScale({1, 0, 1});
    EXPECT_EQ(leaf->worldToLocalMatrix(), Matrix4x4::zero());
    EXPECT_EQ(leaf->InverseTransformPoint({1, 2, 3}), Vector3::zero());
}

TEST_F(TransformPoseTest, SetParentKeepsTheWorldPoseOrTheLocalOne)
{
    // Evenly scaled, turned parents: the whole world pose can be kept.
    Transform* from = Make("from", nullptr, {5, -5, 5}, Quaternion::Euler(0, 45, 10), {2, 2, 2});
    Transform* to = Make("to", nullptr, {-1, 2, 0}, Quaternion::Euler(30, -60, 0), {4, 4, 4});
    Transform* moved = Make("moved", from, {1, 2, 3}, Quaternion::Euler(15, 25, 35), {1, 2, 3});
    const Vector3 position = moved->position();
    const Quaternion rotation = moved->rotation();
    const Vector3 scale = moved->lossyScale();
    moved->SetParent(to);
    EXPECT_EQ(moved->parent(), to);
    EXPECT_TRUE(Near(moved->position(), position, 2e-5f));
    EXPECT_TRUE(SameTurn(moved->rotation(), rotation));
    EXPECT_TRUE(Near(moved->lossyScale(), scale, 2e-6f));
    EXPECT_TRUE(Near(moved->localScale(), {0.5f, 1, 1.5f}, 2e-6f));

    // To the top of the scene: the world pose becomes the local one.
    moved->SetParent(nullptr, true);
    EXPECT_EQ(moved->parent(), nullptr);
    EXPECT_TRUE(Near(moved->localPosition(), position, 2e-5f));
    EXPECT_TRUE(SameTurn(moved->localRotation(), rotation));
    EXPECT_TRUE(Near(moved->localScale(), scale, 2e-6f));

    // Not keeping it: the local pose stays and the world one follows the new parent.
    const Vector3 local = moved->localPosition();
    const Quaternion localRotation = moved->localRotation();
    moved->SetParent(mid, false);
    EXPECT_EQ(moved->localPosition(), local);
    EXPECT_EQ(moved->localRotation(), localRotation);
    EXPECT_TRUE(Near(moved->position(), mid->TransformPoint(local), 0));

    // A turned child under an unevenly scaled parent is sheared: position and rotation are
    // still kept, the scale as near as axis scales allow.
    const Vector3 leafPosition = leaf->position();
    leaf->SetParent(to);
    EXPECT_TRUE(Near(leaf->position(), leafPosition, 2e-4f));
    const Vector3 sheared = leaf->localScale();
    EXPECT_TRUE(std::isfinite(sheared.x) && std::isfinite(sheared.y) && std::isfinite(sheared.z));
}

TEST_F(TransformPoseTest, TurningAndMovingInOwnOrWorldAxes)
{
    Transform* t = Make("mover", nullptr, {0, 0, 0}, Quaternion::Euler(0, 90, 0), {3, 3, 3});
    t->Translate({0, 0, 2});  // own forward is world right; the scale does not stretch it
    EXPECT_TRUE(Near(t->position(), {2, 0, 0}, 1e-6f));
    t->Translate({0, 0, 2}, Space::World);
    EXPECT_TRUE(Near(t->position(), {2, 0, 2}, 1e-6f));

    // Own pitch after the yaw looks down; a world pitch about world x turns the right-facing
    // forward about its own line (it stays right) and tips up toward the world's forward.
    Transform* own = Make("own", nullptr, {}, Quaternion::Euler(0, 90, 0), {1, 1, 1});
    own->Rotate({90, 0, 0});
    EXPECT_TRUE(Near(own->forward(), Vector3::down(), 1e-6f));
    Transform* world = Make("world", nullptr, {}, Quaternion::Euler(0, 90, 0), {1, 1, 1});
    world->Rotate({90, 0, 0}, Space::World);
    EXPECT_TRUE(Near(world->forward(), Vector3::right(), 1e-6f));
    EXPECT_TRUE(Near(world->up(), Vector3::forward(), 1e-6f));
    world->Rotate(Vector3::up(), -90, Space::World);
    EXPECT_TRUE(Near(world->forward(), Vector3::forward(), 1e-6f));

    // Under a turned parent, a world turn is about the world's axis.
    Transform* child = Make("child", own, {}, Quaternion::identity(), {1, 1, 1});
    child->Rotate(Vector3::up(), 90, Space::World);
    EXPECT_TRUE(SameTurn(child->rotation(), Quaternion::Euler(0, 90, 0) * own->rotation()));

    // Many small turns stay a unit rotation.
    for (int i = 0; i < 10000; ++i)
    {
        own->Rotate({0.7f, 1.3f, -0.3f});
    }
    EXPECT_NEAR(Quaternion::Dot(own->localRotation(), own->localRotation()), 1.0f, 2e-6f);
}

TEST_F(TransformPoseTest, LookAtPointsForwardAndKeepsUpUpright)
{
    Transform* eye = Make("eye", root, {0, 0, 0}, Quaternion::identity(), {1, 1, 1});
    const Vector3 target{20, -3, 8};
    eye->LookAt(target);
    EXPECT_TRUE(Near(eye->forward(), (target - eye->position()).normalized(), 1e-5f));
    EXPECT_NEAR(eye->right().y, 0.0f, 1e-5f);
    EXPECT_GT(eye->up().y, 0.0f);
    const Quaternion before = eye->rotation();
    eye->LookAt(eye->position());
    EXPECT_EQ(eye->rotation(), before);
    eye->LookAt(*mid, Vector3::right());
    EXPECT_TRUE(Near(eye->forward(), (mid->position() - eye->position()).normalized(), 1e-5f));
}

TEST_F(TransformPoseTest, ARectTransformTakesThePlaceOfThePlainOne)
{
    GameObject* go = mid->gameObject();
    const Engine::Ref<Transform> plain(mid);
    const int sibling = mid->GetSiblingIndex();
    const Vector3 position = mid->position();
    auto* rect = go->AddComponent<Engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_FALSE(plain) << "the plain transform is gone";
    EXPECT_EQ(go->transform(), rect);
    EXPECT_EQ(go->GetComponentAt(0), rect);
    EXPECT_EQ(go->GetComponent<Transform>(), rect);
    EXPECT_EQ(rect->parent(), root);
    EXPECT_EQ(root->GetChild(sibling), rect);
    EXPECT_EQ(leaf->parent(), rect);
    EXPECT_EQ(rect->position(), position);
    EXPECT_EQ(rect->localScale(), (Vector3{1, 3, 1.5f}));
    EXPECT_EQ(leaf->GetPath(), "root/mid/leaf");
    // One transform per object: adding again finds it.
    EXPECT_EQ(go->AddComponent<Engine::RectTransform>(), rect);
    EXPECT_EQ(go->AddComponent("RectTransform"), rect);
    EXPECT_EQ(go->AddComponent("Transform"), rect);
}

TEST_F(TransformPoseTest, ScenesSetPosesAndCopiesKeepThemExactly)
{
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [
        {"name": "Car", "tag": "Player", "components": [{"type": "Transform", "fields": {
            "m_LocalPosition": [1, 2, 3], "m_LocalEulerAngles": [0, 90, 0], "m_LocalScale": [2, 2, 2]}}],
         "children": [
            {"name": "Wheel", "components": [{"type": "Transform", "fields": {"m_LocalPosition": [0, 0, 1]}}]},
            {"name": "Badge", "components": [{"type": "RectTransform", "fields": {
                "m_LocalScale": [0.5, 0.5, 1], "m_LocalEulerAngles": [0, 0, -30], "m_SizeDelta": [8, 4]}}]}]}]})",
                                            "pose.json");
    GameObject* car = GameObject::Find("Car");
    ASSERT_NE(car, nullptr);
    Transform* wheel = car->transform()->Find("Wheel");
    // Children keep the local pose the file gives; their world pose follows the parent.
    EXPECT_EQ(wheel->localPosition(), (Vector3{0, 0, 1}));
    EXPECT_TRUE(Near(wheel->position(), {3, 2, 3}, 1e-6f));
    auto* badge = dynamic_cast<Engine::RectTransform*>(car->transform()->Find("Badge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->localScale(), (Vector3{0.5f, 0.5f, 1}));
    EXPECT_TRUE(Near(badge->localEulerAngles(), {0, 0, 330}, 1e-4f));
    EXPECT_EQ(badge->sizeDelta(), (Engine::Vector2{8, 4}));

    wheel->SetLocalRotation(Quaternion::Euler(12.3f, 45.6f, 78.9f));
    // The fixture's objects went with the scene load.
    Transform* holder = Make("holder", nullptr, {9, 9, 9}, Quaternion::Euler(0, 0, 90), {3, 3, 3});
    GameObject* copy = Engine::Instantiator::Instantiate(*car, holder);
    EXPECT_EQ(copy->transform()->parent(), holder);
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->transform()->localPosition(), car->transform()->localPosition());
    EXPECT_EQ(copy->transform()->localRotation(), car->transform()->localRotation());
    Transform* wheelCopy = copy->transform()->Find("Wheel");
    EXPECT_EQ(wheelCopy->localRotation(), wheel->localRotation());
    auto* badgeCopy = dynamic_cast<Engine::RectTransform*>(copy->transform()->Find("Badge"));
    ASSERT_NE(badgeCopy, nullptr);
    EXPECT_EQ(badgeCopy->localRotation(), badge->localRotation());
    EXPECT_EQ(badgeCopy->sizeDelta(), badge->sizeDelta());
}

}  // namespace
}  // namespace EngineTesting
