// BallMove: the body's operations and the contact reports.
#include "kestrel/ui/BallMove.h"

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/physics/Collision2D.h"
#include "kestrel/engine/physics/Rigidbody2D.h"

namespace KTOV_Lumen::Slot
{

::Engine::Rigidbody2D& BallMove::Body() const
{
    // Looked up on each call and not cached, so the reference is meant for immediate use. The
    // throw spares the callers a null check.
    auto* body = gameObject()->GetComponent<::Engine::Rigidbody2D>();
    if (body == nullptr)
    {
        throw ::Engine::EngineException("BallMove needs a Rigidbody2D on '" + gameObject()->name() + "'.");
    }
    return *body;
}

void BallMove::OnActiveBall()
{
    ::Engine::Rigidbody2D& body = Body();
    body.WakeUp();
    body.SetVelocity({0, 0});
}

void BallMove::OnAddForceBall(float force_x, float force_y)
{
    // An impulse changes velocity by force divided by mass: (4, 0) on a mass of 2 adds 2 to the x
    // velocity.
    Body().AddForce({force_x, force_y}, ::Engine::ForceMode2D::Impulse);
}

void BallMove::OnSleepBall()
{
    Body().Sleep();
}

void BallMove::OnTriggerEnter2D(::Engine::Collider2D* other)
{
    // Without a callback or a collider the contact is dropped silently.
    if (OnLuaTriggerEnter2D && other != nullptr)
    {
        // A copy: the callback may replace itself.
        auto callback = OnLuaTriggerEnter2D;
        callback(other->gameObject()->name());
    }
}

void BallMove::OnCollisionEnter2D(const ::Engine::Collision2D& collision)
{
    ::Engine::GameObject* other = collision.gameObject();
    if (OnLuaCollisionEnter2D && other != nullptr)
    {
        // Copied as in OnTriggerEnter2D: replacing the member during the call would destroy the
        // function being run.
        auto callback = OnLuaCollisionEnter2D;
        callback(other->name());
    }
}

}  // namespace KTOV_Lumen::Slot
