// The lobby's balls, haptic tap and placement screen driven from Lua through a real VM: Lua sets
// the contact callbacks and gets names and collision records back.
#include <gtest/gtest.h>

#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/physics/BoxCollider2D.h"
#include "kestrel/engine/physics/PhysicsEvents.h"
#include "kestrel/engine/physics/Rigidbody2D.h"
#include "kestrel/platform/Haptics.h"
#include "kestrel/ui/BallMove.h"
#include "kestrel/ui/SuperBall.h"
#include "kestrel/ui/VibrationController.h"
#include "ui/UiLuaTest.h"

namespace UiTesting
{
namespace
{

using Engine::GameObject;
using Phase = Engine::PhysicsEvents::Phase;

// Adds nothing to UiLuaTest; it gives these tests a suite name of their own. The test puts C++
// components into Lua globals, lets a script set callbacks and call methods, then reports contacts
// from C++ and reads back what Lua recorded.
class LobbyLuaTest : public UiLuaTest
{
};

TEST_F(LobbyLuaTest, LuaMovesTheBallsAndHearsTheirContacts)
{
    GameObject* ballObject = GameObject::Create("Ball");
    auto* ballCollider = ballObject->AddComponent<Engine::BoxCollider2D>();
    auto* body = ballObject->AddComponent<Engine::Rigidbody2D>();
    env.SetGlobal("ball", ballObject->AddComponent<KTOV_Lumen::Slot::BallMove>());
    GameObject* superObject = GameObject::Create("Super");
    auto* superCollider = superObject->AddComponent<Engine::BoxCollider2D>();
    env.SetGlobal("super", superObject->AddComponent<RAVazu::SuperBall>());
    auto* wall = GameObject::Create("Wall")->AddComponent<Engine::BoxCollider2D>();
    // Made before the script runs, because the script fetches the controller through its static
    // instance.
    GameObject::Create("Vibration")->AddComponent<Gullwing::RollingOrb::Vibration::VibrationController>();
    Frames(1);

    // Callbacks append to the global heard, so the order of delivery can be read back later. The
    // super callback also stores its record in the global kept, which the last check uses after
    // the contact is over.
    env.DoString(R"(
        heard = {}
        local function note(what) heard[#heard + 1] = what end
        ball:SetOnLuaTriggerEnter2D(function(name) note('trigger ' .. name) end)
        ball:SetOnLuaCollisionEnter2D(function(name) note('collision ' .. name) end)
        super:SetCollisionEnterCB(function(c)
            note('super ' .. c.gameObject.name .. ' ' .. c.otherCollider.gameObject.name .. ' ' ..
                 c.contactCount .. ' ' .. c.relativeVelocity.y)
            kept = c
        end)
        ball:OnAddForceBall(0, 5)
        local vibration = CS.Gullwing.RollingOrb.Vibration.VibrationController.instance
        vibration:Impact()
        vibration.vibrate = true
        vibration:Impact()
    )");
    EXPECT_EQ(body->velocity(), (Engine::Vector2{0, 5}));
    // The first Impact comes before vibrate is set and produces no haptic call; the second
    // produces the single LightImpact.
    EXPECT_EQ(Platform::Haptics::Calls(),
              (std::vector<std::string>{"iOSInitializeHaptics", "Haptic(LightImpact)"}));

    // In the record, gameObject is the wall that was hit and otherCollider belongs to the ball
    // itself, hence "Wall Super". The single contact point gives the count 1.
    Engine::PhysicsEvents::ReportCollision2D(superCollider, wall, Phase::Enter,
                                             {Engine::ContactPoint2D{{0, 1}, {0, 1}, 0, nullptr, nullptr}},
                                             {0, -3});
    Engine::PhysicsEvents::ReportCollision2D(ballCollider, wall, Phase::Enter, {}, {});
    // The trigger is reported last but heard first: reports wait for the next frame, which
    // delivers triggers before collisions and keeps the reported order among the collisions.
    Engine::PhysicsEvents::ReportTrigger2D(wall, ballCollider, Phase::Enter);
    Frames(1);
    EXPECT_EQ(Eval("return table.concat(heard, ',')"), "trigger Wall,super Wall Super 1 -3.0,collision Wall");

    // The record Lua kept is its own copy; it outlives the contact and names a destroyed wall as nil.
    Engine::Object::DestroyImmediate(wall->gameObject());
    // The velocity is still readable because it was copied as a value, while the collider refers
    // to an object that is now gone.
    EXPECT_EQ(Eval("return tostring(kept.collider) .. ' ' .. kept.relativeVelocity.y"), "nil -3.0");
}

}  // namespace
}  // namespace UiTesting
