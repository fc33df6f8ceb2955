// PhysicsEvents: the contacts and trigger overlaps that the host or a test reports, delivered to
// the behaviours of both objects in the player's next fixed step.
#pragma once

#include <vector>

#include "kestrel/engine/physics/Collision.h"
#include "kestrel/engine/physics/Collision2D.h"

namespace Engine
{

// Stands for the engine's physics step, which here finds nothing itself: whoever plays the
// physics (the host, a test) says which colliders touch or overlap and when. After the
// FixedUpdate of each fixed step, the reports made since the last one are delivered: trigger
// reports first, then collisions, each in the order reported. Every awake ScriptBehaviour of a
// taking-part collider's game object is told (disabled ones too, as the engine tells them), the
// other collider standing in for it; a report whose collider has been destroyed meanwhile is
// dropped. What a hook throws is logged as an exception entry. Main thread only.
class PhysicsEvents
{
public:
    enum class Phase
    {
        Enter,
        Stay,
        Exit,
    };

    PhysicsEvents() = delete;

    // Contacts as `a` sees them: normals from b toward a, a's velocity relative to b (the
    // contacts' collider fields are filled in); `b` is told them turned round. Throws
    // EngineException for a missing collider, the same one twice or a call off the main thread.
    static void ReportCollision(Collider* a, Collider* b, Phase phase, std::vector<ContactPoint> contacts,
                                Vector3 relativeVelocity);
    // Each is told the other (OnTriggerEnter, Stay or Exit); same checks.
    static void ReportTrigger(Collider* a, Collider* b, Phase phase);
    // The same for 2D colliders (OnCollisionEnter2D ..., OnTriggerEnter2D ...); they share the
    // order of delivery with the 3D reports.
    static void ReportCollision2D(Collider2D* a, Collider2D* b, Phase phase,
                                  std::vector<ContactPoint2D> contacts, Vector2 relativeVelocity);
    static void ReportTrigger2D(Collider2D* a, Collider2D* b, Phase phase);

    // The player's fixed step delivers; a new player starts with none pending.
    static void DeliverPending();
    static void DropPending();
};

}  // namespace Engine
