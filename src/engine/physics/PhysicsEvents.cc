// PhysicsEvents: a queue swapped out before delivery, so reports made by the hooks wait for the
// next fixed step.
#include "kestrel/engine/physics/PhysicsEvents.h"

#include <utility>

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

struct Report
{
    bool trigger = false;
    PhysicsEvents::Phase phase = PhysicsEvents::Phase::Enter;
    Ref<Collider> a;
    Ref<Collider> b;
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity;
};

std::vector<Report>& Pending()
{
    static std::vector<Report> s_Pending;
    return s_Pending;
}

void Check(Collider* a, Collider* b)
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

const char* HookName(bool trigger, PhysicsEvents::Phase phase)
{
    switch (phase)
    {
        case PhysicsEvents::Phase::Enter:
            return trigger ? "OnTriggerEnter" : "OnCollisionEnter";
        case PhysicsEvents::Phase::Stay:
            return trigger ? "OnTriggerStay" : "OnCollisionStay";
        case PhysicsEvents::Phase::Exit:
            break;
    }
    return trigger ? "OnTriggerExit" : "OnCollisionExit";
}

}  // namespace

// Friend of ScriptBehaviour, whose hooks are protected.
struct PhysicsEventsDelivery
{
    static void Tell(Collider& self, Collider& other, const Report& report, const Collision* collision)
    {
        if (!self.isActiveAndEnabled())
        {
            return;
        }
        std::vector<Ref<ScriptBehaviour>> behaviours;
        for (ScriptBehaviour* behaviour : self.gameObject()->GetComponents<ScriptBehaviour>())
        {
            behaviours.emplace_back(behaviour);
        }
        const char* hook = HookName(report.trigger, report.phase);
        for (const Ref<ScriptBehaviour>& ref : behaviours)
        {
            ScriptBehaviour* b = ref.Get();
            if (b == nullptr || !b->m_Awoken || !self.isActiveAndEnabled())
            {
                continue;
            }
            detail::World::Guard(b, hook,
                                 [&]
                                 {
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

    static void Deliver(const Report& report)
    {
        Collider* a = report.a.Get();
        Collider* b = report.b.Get();
        if (a == nullptr || b == nullptr)
        {
            return;
        }
        if (report.trigger)
        {
            Tell(*a, *b, report, nullptr);
            // a's hooks may have destroyed b.
            if (Collider* still = report.b.Get(); still && report.a)
            {
                Tell(*still, *report.a.Get(), report, nullptr);
            }
            return;
        }
        std::vector<ContactPoint> seenByA = report.contacts;
        std::vector<ContactPoint> seenByB = report.contacts;
        for (ContactPoint& contact : seenByA)
        {
            contact.thisCollider = a;
            contact.otherCollider = b;
        }
        for (ContactPoint& contact : seenByB)
        {
            contact.normal = -contact.normal;
            contact.thisCollider = b;
            contact.otherCollider = a;
        }
        const Collision forA(b, std::move(seenByA), report.relativeVelocity);
        const Collision forB(a, std::move(seenByB), -report.relativeVelocity);
        Tell(*a, *b, report, &forA);
        if (Collider* still = report.b.Get(); still && report.a)
        {
            Tell(*still, *report.a.Get(), report, &forB);
        }
    }
};

void PhysicsEvents::ReportCollision(Collider* a, Collider* b, Phase phase, std::vector<ContactPoint> contacts,
                                    Vector3 relativeVelocity)
{
    Check(a, b);
    Pending().push_back({false, phase, a, b, std::move(contacts), relativeVelocity});
}

void PhysicsEvents::ReportTrigger(Collider* a, Collider* b, Phase phase)
{
    Check(a, b);
    Pending().push_back({true, phase, a, b, {}, {}});
}

void PhysicsEvents::DeliverPending()
{
    if (Pending().empty())
    {
        return;
    }
    std::vector<Report> reports;
    reports.swap(Pending());
    for (bool triggers : {true, false})
    {
        for (const Report& report : reports)
        {
            if (report.trigger == triggers)
            {
                PhysicsEventsDelivery::Deliver(report);
            }
        }
    }
}

void PhysicsEvents::DropPending()
{
    Pending().clear();
}

}  // namespace Engine
