// PhysicsEvents: a queue swapped out before delivery, so reports made by the hooks wait for the
// next fixed step. 3D and 2D reports share the queue and its order.
#include "kestrel/engine/physics/PhysicsEvents.h"

#include <utility>
#include <variant>

#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

namespace
{

// One reported contact or overlap, kept until delivery. C is the collider type, P the contact
// point and V the velocity vector, so the 3D and 2D reports share the code below. The member order
// matters: the Report functions fill it by position.
template <class C, class P, class V>
struct Report
{
    using ColliderType = C;
    bool trigger = false;
    PhysicsEvents::Phase phase = PhysicsEvents::Phase::Enter;
    // Held as references that can turn null, since either collider may be destroyed between the
    // report and its delivery.
    Ref<C> a;
    Ref<C> b;
    // Contacts and velocity are stored from a's side only; b's view is derived at delivery. Both
    // are left empty for triggers.
    std::vector<P> contacts;
    V relativeVelocity;
};

using Report3D = Report<Collider, ContactPoint, Vector3>;
using Report2D = Report<Collider2D, ContactPoint2D, Vector2>;

// A single vector of variants, rather than one per dimension, is what keeps 3D and 2D reports in
// the order they were made.
std::vector<std::variant<Report3D, Report2D>>& Pending()
{
    static std::vector<std::variant<Report3D, Report2D>> s_Pending;
    return s_Pending;
}

// Takes plain addresses so that the 3D and 2D reports can share it. Callers run it before touching
// the queue, so a refused report leaves nothing behind, and a call from another thread throws
// before it reaches the unlocked vector.
void Check(const void* a, const void* b)
{
    if (!Application::IsMainThread())
    {
        throw EngineException("Physics events can only be reported from the main thread.");
    }
    if (a == nullptr || b == nullptr || a == b)
    {
        throw EngineException("A physics event needs two different colliders.");
    }
}

// A fresh app has nothing reported.
[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { Pending().clear(); });

// Gives only the label passed to Guard; the method really called is chosen by CallTrigger or
// CallCollision, so a new phase has to be added in all of them. For example, a 3D trigger in phase
// Stay gives "OnTriggerStay".
const char* HookName(bool trigger, PhysicsEvents::Phase phase, bool twoD)
{
    switch (phase)
    {
        case PhysicsEvents::Phase::Enter:
            if (twoD)
            {
                return trigger ? "OnTriggerEnter2D" : "OnCollisionEnter2D";
            }
            return trigger ? "OnTriggerEnter" : "OnCollisionEnter";
        case PhysicsEvents::Phase::Stay:
            if (twoD)
            {
                return trigger ? "OnTriggerStay2D" : "OnCollisionStay2D";
            }
            return trigger ? "OnTriggerStay" : "OnCollisionStay";
        // Exit leaves the switch and is answered below it, so the function ends in a return on
        // every path.
        case PhysicsEvents::Phase::Exit:
            break;
    }
    if (twoD)
    {
        return trigger ? "OnTriggerExit2D" : "OnCollisionExit2D";
    }
    return trigger ? "OnTriggerExit" : "OnCollisionExit";
}

// The contacts as `self` sees them (the report's are as `a` sees them).
std::vector<ContactPoint> SeenBy(std::vector<ContactPoint> contacts, Collider* self, Collider* other,
                                 bool turned)
{
    // The vector came in by value, so these edits leave the report intact for the other side. With
    // `turned`, a normal of (0, 1, 0) for a becomes (0, -1, 0) for b.
    for (ContactPoint& contact : contacts)
    {
        contact.normal = turned ? -contact.normal : contact.normal;
        contact.thisCollider = self;
        contact.otherCollider = other;
    }
    return contacts;
}

std::vector<ContactPoint2D> SeenBy(std::vector<ContactPoint2D> contacts, Collider2D* self, Collider2D* other,
                                   bool turned)
{
    for (ContactPoint2D& contact : contacts)
    {
        contact.normal = turned ? -contact.normal : contact.normal;
        // The 2D fields run the opposite way to the 3D ones: here `collider` is the other object's
        // and `otherCollider` is the receiver's own.
        contact.collider = other;
        contact.otherCollider = self;
    }
    return contacts;
}

// Builds the collision as one side is told it. The velocity turns along with the normals: if a
// moves at (3, 0, 0) relative to b, then b moves at (-3, 0, 0) relative to a.
Collision MakeCollision(const Report3D& report, Collider* self, Collider* other, bool turned)
{
    return Collision(other, SeenBy(report.contacts, self, other, turned),
                     turned ? -report.relativeVelocity : report.relativeVelocity);
}

Collision2D MakeCollision(const Report2D& report, Collider2D* self, Collider2D* other, bool turned)
{
    return Collision2D(other, self, SeenBy(report.contacts, self, other, turned),
                       turned ? -report.relativeVelocity : report.relativeVelocity);
}

}  // namespace

// Friend of ScriptBehaviour, whose hooks are protected.
struct PhysicsEventsDelivery
{
    // Tells one side of a report to the behaviours on self's object. `collision` is null for
    // triggers and must be set for collisions.
    template <class R, class C, class K>
    static void Tell(C& self, C& other, const R& report, const K* collision)
    {
        // Only the receiver's state counts here, so a disabled collider hears nothing while the
        // other side is still told about it.
        if (!self.isActiveAndEnabled())
        {
            return;
        }
        // The list is fixed before the first hook runs, so behaviours added by a hook don't hear
        // this report, and the references show which ones have been destroyed since.
        std::vector<Ref<ScriptBehaviour>> behaviours;
        for (ScriptBehaviour* behaviour : self.gameObject()->template GetComponents<ScriptBehaviour>())
        {
            behaviours.emplace_back(behaviour);
        }
        const char* hook = HookName(report.trigger, report.phase, std::is_same_v<C, Collider2D>);
        for (const Ref<ScriptBehaviour>& ref : behaviours)
        {
            ScriptBehaviour* b = ref.Get();
            // Checked anew for each behaviour, because an earlier hook may have destroyed this one
            // or switched the collider off, which ends the telling for the rest. Whether the
            // behaviour itself is enabled is deliberately not asked.
            if (b == nullptr || !b->m_Awoken || !self.isActiveAndEnabled())
            {
                continue;
            }
            detail::World::Guard(b, hook,
                                 [&]
                                 {
                                     // The branch comes before the dereference: a trigger report
                                     // carries a null `collision`.
                                     if (report.trigger)
                                     {
                                         CallTrigger(*b, report.phase, &other);
                                     }
                                     else
                                     {
                                         CallCollision(*b, report.phase, *collision);
                                     }
                                 });
        }
    }

    // The type of `other` selects this overload or the 2D one, which lets Tell stay a single
    // template. The switch has no default, so a compiler that warns about unhandled enumerators
    // can point out a new phase.
    static void CallTrigger(ScriptBehaviour& b, PhysicsEvents::Phase phase, Collider* other)
    {
        switch (phase)
        {
            case PhysicsEvents::Phase::Enter:
                return b.OnTriggerEnter(other);
            case PhysicsEvents::Phase::Stay:
                return b.OnTriggerStay(other);
            case PhysicsEvents::Phase::Exit:
                return b.OnTriggerExit(other);
        }
    }

    static void CallTrigger(ScriptBehaviour& b, PhysicsEvents::Phase phase, Collider2D* other)
    {
        switch (phase)
        {
            case PhysicsEvents::Phase::Enter:
                return b.OnTriggerEnter2D(other);
            case PhysicsEvents::Phase::Stay:
                return b.OnTriggerStay2D(other);
            case PhysicsEvents::Phase::Exit:
                return b.OnTriggerExit2D(other);
        }
    }

    // Chosen by the collision's type, as CallTrigger is by the collider's.
    static void CallCollision(ScriptBehaviour& b, PhysicsEvents::Phase phase, const Collision& collision)
    {
        switch (phase)
        {
            case PhysicsEvents::Phase::Enter:
                return b.OnCollisionEnter(collision);
            case PhysicsEvents::Phase::Stay:
                return b.OnCollisionStay(collision);
            case PhysicsEvents::Phase::Exit:
                return b.OnCollisionExit(collision);
        }
    }

    static void CallCollision(ScriptBehaviour& b, PhysicsEvents::Phase phase, const Collision2D& collision)
    {
        switch (phase)
        {
            case PhysicsEvents::Phase::Enter:
                return b.OnCollisionEnter2D(collision);
            case PhysicsEvents::Phase::Stay:
                return b.OnCollisionStay2D(collision);
            case PhysicsEvents::Phase::Exit:
                return b.OnCollisionExit2D(collision);
        }
    }

    // Tells a first and then b, looking the colliders up again in between because a's hooks can
    // destroy either of them.
    template <class R>
    static void Deliver(const R& report)
    {
        using C = typename R::ColliderType;
        C* a = report.a.Get();
        C* b = report.b.Get();
        // If either side is gone, the whole report is dropped and the survivor isn't told either.
        if (a == nullptr || b == nullptr)
        {
            return;
        }
        if (report.trigger)
        {
            // A typed null, since Tell can't deduce K from a bare nullptr. 2D triggers pass it
            // too; the pointer is never read for a trigger.
            const Collision* none = nullptr;
            Tell(*a, *b, report, none);
            // a's hooks may have destroyed b.
            if (C* still = report.b.Get(); still && report.a)
            {
                Tell(*still, *report.a.Get(), report, none);
            }
            return;
        }
        // Both views are made before any hook runs, while both colliders are known to exist, so
        // nothing a's hooks do changes the contacts or velocity that b is told.
        const auto forA = MakeCollision(report, a, b, false);
        const auto forB = MakeCollision(report, b, a, true);
        Tell(*a, *b, report, &forA);
        if (C* still = report.b.Get(); still && report.a)
        {
            Tell(*still, *report.a.Get(), report, &forB);
        }
    }
};

void PhysicsEvents::ReportCollision(Collider* a, Collider* b, Phase phase, std::vector<ContactPoint> contacts,
                                    Vector3 relativeVelocity)
{
    Check(a, b);
    // The leading false marks a collision; the trigger reports put true there and leave contacts
    // and velocity empty.
    Pending().push_back(Report3D{false, phase, a, b, std::move(contacts), relativeVelocity});
}

void PhysicsEvents::ReportTrigger(Collider* a, Collider* b, Phase phase)
{
    Check(a, b);
    Pending().push_back(Report3D{true, phase, a, b, {}, {}});
}

void PhysicsEvents::ReportCollision2D(Collider2D* a, Collider2D* b, Phase phase,
                                      std::vector<ContactPoint2D> contacts, Vector2 relativeVelocity)
{
    Check(a, b);
    Pending().push_back(Report2D{false, phase, a, b, std::move(contacts), relativeVelocity});
}

void PhysicsEvents::ReportTrigger2D(Collider2D* a, Collider2D* b, Phase phase)
{
    Check(a, b);
    Pending().push_back(Report2D{true, phase, a, b, {}, {}});
}

// Empties the queue and tells each report taken from it, in two passes.
void PhysicsEvents::DeliverPending()
{
    if (Pending().empty())
    {
        return;
    }
    std::vector<std::variant<Report3D, Report2D>> reports;
    // Hooks may report again while this runs. Those reports go into the now empty queue, where
    // they wait for the next call; looping over the queue itself would let a push_back invalidate
    // the iteration.
    reports.swap(Pending());
    // Triggers take the first pass and collisions the second, each keeping its order. Reports made
    // as collision 1, trigger 1, collision 2, trigger 2 are told as trigger 1, trigger 2,
    // collision 1, collision 2.
    for (bool triggers : {true, false})
    {
        for (const auto& entry : reports)
        {
            // The visitor is generic, so Deliver is instantiated for the 3D and the 2D report
            // alike.
            std::visit(
                [triggers](const auto& report)
                {
                    if (report.trigger == triggers)
                    {
                        PhysicsEventsDelivery::Deliver(report);
                    }
                },
                entry);
        }
    }
}

// Clears only what is still queued; called from a hook, it doesn't stop the reports that
// DeliverPending has already taken out.
void PhysicsEvents::DropPending()
{
    Pending().clear();
}

}  // namespace Engine
