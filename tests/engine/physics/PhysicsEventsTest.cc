// Reported contacts and overlaps: delivered in the next fixed step after FixedUpdate to both
// objects' behaviours (the contacts turned round for the second), triggers before collisions;
// objects not taking part, destroyed colliders and reports made during delivery; rigidbodies and
// colliders placed by a scene file; 2D reports in the same queue, and 2D bodies under forces.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/SceneManager.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/physics/BoxCollider2D.h"
#include "kestrel/engine/physics/MeshCollider.h"
#include "kestrel/engine/physics/PhysicsEvents.h"
#include "kestrel/engine/physics/Rigidbody.h"
#include "kestrel/engine/physics/Rigidbody2D.h"
#include "kestrel/engine/physics/SphereCollider.h"
#include "support/EngineTest.h"

namespace EngineTesting
{
namespace
{

using Engine::Collider;
using Engine::Collision;
using Engine::ContactPoint;
using Engine::GameObject;
using Engine::PhysicsEvents;
using Engine::Vector2;
using Engine::Vector3;
using Phase = Engine::PhysicsEvents::Phase;

// Checks how reported contacts and overlaps travel from PhysicsEvents through its queue to the
// behaviour hooks. Tests report a pair of colliders and then run frames; the Listener hooks append
// to the shared g_Log, so one vector shows who was told and in what order across objects. The log
// is global, so SetUp and the stages within a test clear it. A zero-length frame has to start new
// behaviours before their FixedUpdate is expected in a step. Other tests load bodies and colliders
// from scene text, or apply forces to 2D bodies without running a frame.
std::vector<std::string> g_Log;

// Writes what it is told as "<object>.<hook>(<other>)".
class Listener : public Engine::ScriptBehaviour
{
public:
    // Copied from the hook's reference argument so that tests can inspect them after the frame.
    // Only OnCollisionEnter adds to this list.
    std::vector<Collision> collisions;
    std::vector<Engine::Collision2D> collisions2D;
    // Called last in the 3D enter hooks, after the log line is written, so a callback that throws
    // still leaves its entry in g_Log. The stay, exit and 2D hooks do not call it.
    std::function<void()> onEnter;

protected:
    void FixedUpdate() override { Log("FixedUpdate", ""); }
    void OnCollisionEnter(const Collision& c) override
    {
        collisions.push_back(c);
        Log("OnCollisionEnter", c.gameObject()->name());
        // Calling an empty std::function throws, so listeners without a callback skip it.
        if (onEnter)
        {
            onEnter();
        }
    }
    void OnCollisionStay(const Collision& c) override { Log("OnCollisionStay", c.gameObject()->name()); }
    void OnCollisionExit(const Collision& c) override { Log("OnCollisionExit", c.gameObject()->name()); }
    void OnTriggerEnter(Collider* other) override
    {
        Log("OnTriggerEnter", other->gameObject()->name());
        if (onEnter)
        {
            onEnter();
        }
    }
    void OnTriggerStay(Collider* other) override { Log("OnTriggerStay", other->gameObject()->name()); }
    void OnTriggerExit(Collider* other) override { Log("OnTriggerExit", other->gameObject()->name()); }
    void OnCollisionEnter2D(const Engine::Collision2D& c) override
    {
        collisions2D.push_back(c);
        Log("OnCollisionEnter2D", c.gameObject()->name());
    }
    void OnCollisionExit2D(const Engine::Collision2D& c) override
    {
        Log("OnCollisionExit2D", c.gameObject()->name());
    }
    void OnTriggerEnter2D(Engine::Collider2D* other) override
    {
        Log("OnTriggerEnter2D", other->gameObject()->name());
    }
    void OnTriggerStay2D(Engine::Collider2D* other) override
    {
        Log("OnTriggerStay2D", other->gameObject()->name());
    }

private:
    // The prefix is the object being told and the argument is the one it met: the car hearing
    // about the ground gives "Car.OnTriggerStay(Ground)". FixedUpdate passes an empty name and
    // logs "Car.FixedUpdate()".
    void Log(const char* hook, const std::string& other)
    {
        g_Log.push_back(gameObject()->name() + "." + hook + "(" + other + ")");
    }
};

class PhysicsEventsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        g_Log.clear();
        car = GameObject::Create("Car");
        carCollider = car->AddComponent<Engine::BoxCollider>();
        carListener = car->AddComponent<Listener>();
        // Only the car gets a rigidbody, so the collision seen by the ground has a body and the
        // one seen by the car has none.
        car->AddComponent<Engine::Rigidbody>()->SetVelocity({0, -3, 0});
        ground = GameObject::Create("Ground");
        groundCollider = ground->AddComponent<Engine::BoxCollider>();
        groundListener = ground->AddComponent<Listener>();
        // Start the behaviours, so FixedUpdate runs in the steps that follow.
        Frames(1, 0);
        // Drops whatever the starting frame logged, so expected lists begin with the test's own
        // steps.
        g_Log.clear();
    }

    GameObject* car = nullptr;
    Engine::BoxCollider* carCollider = nullptr;
    Listener* carListener = nullptr;
    GameObject* ground = nullptr;
    Engine::BoxCollider* groundCollider = nullptr;
    Listener* groundListener = nullptr;
};

TEST_F(PhysicsEventsTest, ReportsReachBothObjectsInTheNextFixedStepWithTheContactsTurnedRound)
{
    // The values are given from the first collider's side: the car must see this normal and
    // velocity unchanged, the ground must see them negated. The contact's two collider references
    // are null here and must be filled in by the time a hook reads them.
    PhysicsEvents::ReportCollision(carCollider, groundCollider, Phase::Enter,
                                   {ContactPoint{{1, 0, 2}, {0, 1, 0}, -0.01f, nullptr, nullptr}},
                                   {0, -3, 0});
    // Reported second yet expected first, because triggers go out before collisions. The ground is
    // the first argument here, so it is also told before the car.
    PhysicsEvents::ReportTrigger(groundCollider, carCollider, Phase::Stay);
    EXPECT_TRUE(g_Log.empty());
    // A frame shorter than the fixed step has no physics step: the reports wait.
    Frames(1, 0.01f);
    EXPECT_TRUE(g_Log.empty());
    // Time adds up across frames: 0.01 + 0.01 reaches the 0.02 step, so exactly one FixedUpdate
    // per object runs and the reports follow it.
    Frames(1, 0.01f);
    EXPECT_EQ(g_Log,
              (std::vector<std::string>{"Car.FixedUpdate()", "Ground.FixedUpdate()",
                                        "Ground.OnTriggerStay(Car)", "Car.OnTriggerStay(Ground)",
                                        "Car.OnCollisionEnter(Ground)", "Ground.OnCollisionEnter(Car)"}));

    ASSERT_EQ(carListener->collisions.size(), 1u);
    const Collision& seenByCar = carListener->collisions[0];
    EXPECT_EQ(seenByCar.collider(), groundCollider);
    EXPECT_EQ(seenByCar.transform(), ground->transform());
    // The collision describes the other object, and the ground has no rigidbody.
    EXPECT_EQ(seenByCar.rigidbody(), nullptr);
    EXPECT_EQ(seenByCar.relativeVelocity(), (Vector3{0, -3, 0}));
    ASSERT_EQ(seenByCar.contactCount(), 1);
    EXPECT_EQ(seenByCar.GetContact(0).normal, (Vector3{0, 1, 0}));
    EXPECT_EQ(seenByCar.GetContact(0).thisCollider.Get(), carCollider);
    EXPECT_EQ(seenByCar.GetContact(0).otherCollider.Get(), groundCollider);
    // With one contact only index 0 is valid; the next one throws.
    EXPECT_THROW(seenByCar.GetContact(1), Engine::EngineException);

    ASSERT_EQ(groundListener->collisions.size(), 1u);
    const Collision& seenByGround = groundListener->collisions[0];
    EXPECT_EQ(seenByGround.collider(), carCollider);
    EXPECT_EQ(seenByGround.rigidbody(), car->GetComponent<Engine::Rigidbody>());
    // Turning round negates the directions: velocity (0, -3, 0) becomes (0, 3, 0) and normal (0,
    // 1, 0) becomes (0, -1, 0). The point and the separation belong to both sides and stay the
    // same, while thisCollider and otherCollider swap.
    EXPECT_EQ(seenByGround.relativeVelocity(), (Vector3{0, 3, 0}));
    EXPECT_EQ(seenByGround.GetContact(0).point, (Vector3{1, 0, 2}));
    EXPECT_EQ(seenByGround.GetContact(0).normal, (Vector3{0, -1, 0}));
    EXPECT_EQ(seenByGround.GetContact(0).separation, -0.01f);
    EXPECT_EQ(seenByGround.GetContact(0).thisCollider.Get(), groundCollider);

    // Delivered once.
    g_Log.clear();
    // A further full step logs only the FixedUpdates, which shows that delivery emptied the queue.
    Frames(1, 0.02f);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Car.FixedUpdate()", "Ground.FixedUpdate()"}));
}

TEST_F(PhysicsEventsTest, OnlyCollidersTakingPartAreToldAndDisabledBehavioursAreToldToo)
{
    // Disabling stops the car's FixedUpdate, which is why it is absent from both expected lists,
    // but not its collision and trigger hooks.
    carListener->SetEnabled(false);
    auto* ball = GameObject::Create("Ball");
    auto* ballCollider = ball->AddComponent<Engine::SphereCollider>();
    ball->AddComponent<Listener>();
    // Starts the ball's listener, so that its FixedUpdate can appear once the ball is active
    // again.
    Frames(1, 0);
    g_Log.clear();

    groundCollider->SetEnabled(false);
    // The list of contacts may be empty; the report is still delivered.
    PhysicsEvents::ReportCollision(carCollider, groundCollider, Phase::Exit, {}, {});
    ball->SetActive(false);
    PhysicsEvents::ReportTrigger(ballCollider, carCollider, Phase::Enter);
    Frames(1, 0.02f);
    // The disabled listener is still told (as the engine does); the disabled collider's and the
    // inactive object's behaviours are not.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Ground.FixedUpdate()", "Car.OnTriggerEnter(Ball)",
                                               "Car.OnCollisionExit(Ground)"}));

    // A collider destroyed before the step drops the report for both.
    g_Log.clear();
    // Active again before the report is made, so the destroyed collider alone explains the missing
    // hooks. The "Ball.FixedUpdate()" entry shows that its listener is running.
    ball->SetActive(true);
    PhysicsEvents::ReportTrigger(ballCollider, carCollider, Phase::Exit);
    // DestroyImmediate removes the collider while the report is still queued; delivery has to
    // notice that it is gone and tell neither side, the car included.
    Engine::Object::DestroyImmediate(ballCollider);
    Frames(1, 0.02f);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Ground.FixedUpdate()", "Ball.FixedUpdate()"}));
}

TEST_F(PhysicsEventsTest, ReportsMadeWhileDeliveringWaitAndAThrowingHookIsLogged)
{
    // Queues a new report in the middle of delivery and then throws. The Stay must not join the
    // running step, and the exception must not keep the ground from being told.
    carListener->onEnter = [&]
    {
        PhysicsEvents::ReportCollision(carCollider, groundCollider, Phase::Stay, {}, {});
        throw std::runtime_error("bumped");
    };
    PhysicsEvents::ReportCollision(carCollider, groundCollider, Phase::Enter, {}, {});
    Frames(1, 0.02f);
    EXPECT_EQ(g_Log,
              (std::vector<std::string>{"Car.FixedUpdate()", "Ground.FixedUpdate()",
                                        "Car.OnCollisionEnter(Ground)", "Ground.OnCollisionEnter(Car)"}));
    // The throw ends up as one Exception log entry carrying its text instead of escaping from the
    // frame.
    ASSERT_EQ(Entries(Engine::LogType::Exception).size(), 1u);
    EXPECT_NE(Entries(Engine::LogType::Exception)[0].condition.find("bumped"), std::string::npos);

    g_Log.clear();
    // The Stay queued by the callback arrives one step later. OnCollisionStay does not run
    // onEnter, so nothing is queued again.
    Frames(1, 0.02f);
    EXPECT_EQ(g_Log,
              (std::vector<std::string>{"Car.FixedUpdate()", "Ground.FixedUpdate()",
                                        "Car.OnCollisionStay(Ground)", "Ground.OnCollisionStay(Car)"}));

    // A collider paired with itself, or a null one, is refused by the report call itself, before
    // any step runs.
    EXPECT_THROW(PhysicsEvents::ReportTrigger(carCollider, carCollider, Phase::Enter),
                 Engine::EngineException);
    EXPECT_THROW(PhysicsEvents::ReportTrigger(nullptr, carCollider, Phase::Enter), Engine::EngineException);
}

TEST_F(PhysicsEventsTest, ScenesPlaceCollidersAndRigidbodiesAndAttachedBodiesAreFoundUpward)
{
    // The rigidbody sits on the parent and the colliders on the child, so the attached body can be
    // found only by climbing the hierarchy.
    Engine::SceneManager::LoadSceneFromText(R"({"objects": [{"name": "Car", "layer": 8,
        "components": [{"type": "Rigidbody", "fields": {"m_Mass": 1200, "m_UseGravity": false}}],
        "children": [{"name": "Body", "components": [
            {"type": "BoxCollider", "fields": {"m_Center": [0, 0.5, 0], "m_Size": [2, 1, 4], "m_IsTrigger": true}},
            {"type": "SphereCollider", "fields": {"m_Radius": 0.3, "m_Enabled": false}},
            {"type": "MeshCollider"}]}]}]})",
                                            "car.json");
    auto* body = GameObject::Find("Car/Body");
    ASSERT_NE(body, nullptr);
    auto* box = body->GetComponent<Engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->center(), (Vector3{0, 0.5f, 0}));
    EXPECT_EQ(box->size(), (Vector3{2, 1, 4}));
    EXPECT_TRUE(box->isTrigger());
    // GetComponent returns disabled components too, so the collider can be looked up and asked for
    // its state.
    EXPECT_FALSE(body->GetComponent<Engine::SphereCollider>()->enabled());
    EXPECT_FLOAT_EQ(body->GetComponent<Engine::SphereCollider>()->radius(), 0.3f);
    // The scene gives this component no fields, so its mesh reference stays null.
    EXPECT_EQ(body->GetComponent<Engine::MeshCollider>()->sharedMesh(), nullptr);
    auto* rigidbody = GameObject::Find("Car")->GetComponent<Engine::Rigidbody>();
    EXPECT_EQ(box->attachedRigidbody(), rigidbody);
    EXPECT_FLOAT_EQ(rigidbody->mass(), 1200);
    EXPECT_FALSE(rigidbody->useGravity());
    // The scene text does not set this one, so the default is read.
    EXPECT_FALSE(rigidbody->isKinematic());

    // A mass that is no mass is refused, from code and from a scene.
    EXPECT_THROW(rigidbody->SetMass(0), Engine::EngineException);
    // NaN compares false with everything, so a check for mass <= 0 alone would let it through.
    EXPECT_THROW(rigidbody->SetMass(NAN), Engine::EngineException);
    // The refused values leave the mass from the scene in place.
    EXPECT_FLOAT_EQ(rigidbody->mass(), 1200);
    // The bad field makes the whole load call throw to its caller.
    EXPECT_THROW(
        Engine::SceneManager::LoadSceneFromText(
            R"({"objects": [{"name": "X", "components": [{"type": "Rigidbody", "fields": {"m_Mass": -1}}]}]})",
            "bad.json"),
        Engine::EngineException);
}

TEST_F(PhysicsEventsTest, TwoDimensionalReportsShareTheQueueAndReachThe2DHooksTurnedRound)
{
    auto* ball = GameObject::Create("Ball");
    auto* ballCollider = ball->AddComponent<Engine::BoxCollider2D>();
    // Only the ball has a 2D body, so the wall sees a rigidbody and the ball sees null.
    auto* ballBody = ball->AddComponent<Engine::Rigidbody2D>();
    auto* ballListener = ball->AddComponent<Listener>();
    auto* wall = GameObject::Create("Wall");
    auto* wallCollider = wall->AddComponent<Engine::BoxCollider2D>();
    auto* wallListener = wall->AddComponent<Listener>();
    Frames(1, 0);
    g_Log.clear();

    PhysicsEvents::ReportCollision2D(ballCollider, wallCollider, Phase::Enter,
                                     {Engine::ContactPoint2D{{1, 2}, {0, 1}, -0.5f, nullptr, nullptr}},
                                     {0, -4});
    // A 3D report placed between two 2D ones. The trigger comes out first although it was queued
    // last, then the collisions follow in the order reported, whether 2D or 3D.
    PhysicsEvents::ReportCollision(carCollider, groundCollider, Phase::Exit, {}, {});
    PhysicsEvents::ReportTrigger2D(wallCollider, ballCollider, Phase::Stay);
    Frames(1, 0.02f);
    EXPECT_EQ(g_Log, (std::vector<std::string>{
                         "Car.FixedUpdate()", "Ground.FixedUpdate()", "Ball.FixedUpdate()",
                         "Wall.FixedUpdate()", "Wall.OnTriggerStay2D(Ball)", "Ball.OnTriggerStay2D(Wall)",
                         "Ball.OnCollisionEnter2D(Wall)", "Wall.OnCollisionEnter2D(Ball)",
                         "Car.OnCollisionExit(Ground)", "Ground.OnCollisionExit(Car)"}));

    ASSERT_EQ(ballListener->collisions2D.size(), 1u);
    const Engine::Collision2D& seenByBall = ballListener->collisions2D[0];
    EXPECT_EQ(seenByBall.collider(), wallCollider);
    // In the 2D types "other" means the receiver's own side: for the ball, collider() is the
    // wall's and otherCollider() is its own. The contacts use the same convention, whereas 3D
    // contacts name the receiver's side thisCollider.
    EXPECT_EQ(seenByBall.otherCollider(), ballCollider);
    EXPECT_EQ(seenByBall.rigidbody(), nullptr);
    EXPECT_EQ(seenByBall.otherRigidbody(), ballBody);
    EXPECT_EQ(seenByBall.relativeVelocity(), (Vector2{0, -4}));
    ASSERT_EQ(seenByBall.contactCount(), 1);
    EXPECT_EQ(seenByBall.contacts()[0].normal, (Vector2{0, 1}));
    EXPECT_EQ(seenByBall.contacts()[0].collider.Get(), wallCollider);

    ASSERT_EQ(wallListener->collisions2D.size(), 1u);
    const Engine::Collision2D& seenByWall = wallListener->collisions2D[0];
    EXPECT_EQ(seenByWall.collider(), ballCollider);
    EXPECT_EQ(seenByWall.gameObject(), ball);
    EXPECT_EQ(seenByWall.rigidbody(), ballBody);
    // Turned round as in 3D: (0, -4) becomes (0, 4) and the normal flips, while the contact point
    // stays.
    EXPECT_EQ(seenByWall.relativeVelocity(), (Vector2{0, 4}));
    EXPECT_EQ(seenByWall.contacts()[0].point, (Vector2{1, 2}));
    EXPECT_EQ(seenByWall.contacts()[0].normal, (Vector2{0, -1}));
    EXPECT_EQ(seenByWall.contacts()[0].otherCollider.Get(), wallCollider);

    // A disabled 2D collider's object is not told; a destroyed one drops the report.
    g_Log.clear();
    wallCollider->SetEnabled(false);
    PhysicsEvents::ReportCollision2D(ballCollider, wallCollider, Phase::Exit, {}, {});
    PhysicsEvents::ReportTrigger2D(ballCollider, wallCollider, Phase::Enter);
    // Both reports are already queued when the collider goes, so the step logs the four
    // FixedUpdates and no 2D hook.
    Engine::Object::DestroyImmediate(ballCollider);
    Frames(1, 0.02f);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"Car.FixedUpdate()", "Ground.FixedUpdate()",
                                               "Ball.FixedUpdate()", "Wall.FixedUpdate()"}));
    EXPECT_THROW(PhysicsEvents::ReportTrigger2D(wallCollider, wallCollider, Phase::Enter),
                 Engine::EngineException);
}

TEST_F(PhysicsEventsTest, A2DImpulseChangesTheVelocityAtOnceAndAForceByOneFixedStep)
{
    // The Force cases are worked out for this step length, so it is set here instead of relying on
    // the current value.
    Engine::Time::SetFixedDeltaTime(0.02f);
    struct Case
    {
        Engine::ForceMode2D mode;
        float mass;
        Vector2 force;
        Vector2 velocity;
    };
    // Each case starts at velocity (0, 1). An impulse adds force / mass: (3, -4) / 2 = (1.5, -2),
    // giving (1.5, -1). A force also multiplies by the step: 100 / 4 * 0.02 = 0.5, giving (0.5,
    // 1).
    const Case cases[] = {
        {Engine::ForceMode2D::Impulse, 1, {0, 5}, {0, 6}},
        {Engine::ForceMode2D::Impulse, 2, {3, -4}, {1.5f, -1}},
        {Engine::ForceMode2D::Force, 1, {0, 50}, {0, 2}},
        {Engine::ForceMode2D::Force, 4, {100, 0}, {0.5f, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " mass " << c.mass);
        // A new body for each case, so no velocity or mass carries over.
        auto* body = GameObject::Create("Body")->AddComponent<Engine::Rigidbody2D>();
        body->SetMass(c.mass);
        body->SetVelocity({0, 1});
        body->Sleep();
        EXPECT_EQ(body->velocity(), (Vector2{0, 0}));
        EXPECT_TRUE(body->IsSleeping());
        // Sleep cleared the velocity, so the starting value is set again before the force is
        // added.
        body->SetVelocity({0, 1});
        body->AddForce(c.force, c.mode);
        // No frame runs between AddForce and this read, so the change must show at once, for
        // forces as well as impulses. The float comparison allows for rounding, since 0.02 has no
        // exact binary value.
        EXPECT_FLOAT_EQ(body->velocity().x, c.velocity.x);
        EXPECT_FLOAT_EQ(body->velocity().y, c.velocity.y);
        // Setting the velocity and adding the force are enough to end the sleep; no separate wake
        // call is made.
        EXPECT_TRUE(body->IsAwake());
    }
    auto* body = GameObject::Create("Body")->AddComponent<Engine::Rigidbody2D>();
    EXPECT_THROW(body->SetMass(0), Engine::EngineException);
    // Infinity is greater than zero, so the mass has to be checked for being finite as well as
    // positive.
    EXPECT_THROW(body->SetMass(INFINITY), Engine::EngineException);
    // A new 2D body has mass 1, and the refused values do not change it.
    EXPECT_FLOAT_EQ(body->mass(), 1);
}

}  // namespace
}  // namespace EngineTesting
