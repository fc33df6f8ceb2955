// BallMove: a 2D physics ball that Lua pushes, stops and wakes, and that reports its contacts to
// Lua by the other object's name.
#pragma once

#include <functional>
#include <string>

#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Engine
{
class Rigidbody2D;
}  // namespace Engine

namespace KTOV_Lumen::Slot
{

// Lives on an object with a 2D rigid body; without one its operations fail with an engine error
// (a scene fault). Registered as "KTOV_Lumen.Slot.BallMove". Main thread only.
class BallMove : public ::Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Method("OnActiveBall", &BallMove::OnActiveBall)
            .Method("OnAddForceBall", &BallMove::OnAddForceBall)
            .Method("OnSleepBall", &BallMove::OnSleepBall)
            .Method("SetOnLuaTriggerEnter2D", &BallMove::SetOnLuaTriggerEnter2D)
            .Method("SetOnLuaCollisionEnter2D", &BallMove::SetOnLuaCollisionEnter2D);
    }

    // Wakes the body and stops it.
    void OnActiveBall();
    // (force_x, force_y) as an impulse: the velocity changes at once.
    void OnAddForceBall(float force_x, float force_y);
    void OnSleepBall();
    void SetOnLuaTriggerEnter2D(std::function<void(const std::string&)> onLuaFunc)
    {
        OnLuaTriggerEnter2D = std::move(onLuaFunc);
    }
    void SetOnLuaCollisionEnter2D(std::function<void(const std::string&)> onLuaFunc)
    {
        OnLuaCollisionEnter2D = std::move(onLuaFunc);
    }

    // Called with the name of the other object.
    std::function<void(const std::string&)> OnLuaTriggerEnter2D;
    std::function<void(const std::string&)> OnLuaCollisionEnter2D;

protected:
    void OnTriggerEnter2D(::Engine::Collider2D* other) override;
    void OnCollisionEnter2D(const ::Engine::Collision2D& collision) override;

private:
    ::Engine::Rigidbody2D& Body() const;
};

}  // namespace KTOV_Lumen::Slot
