// Collision: what a behaviour is told about a contact with another collider.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/physics/Collider.h"

namespace Engine
{

class GameObject;
class Rigidbody;
class Transform;

// One point of a contact, as the receiving object sees it: the normal points from the other
// collider toward this one; separation is negative when they overlap.
struct ContactPoint
{
    Vector3 point;
    Vector3 normal;
    float separation = 0;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// Stands for the engine's collision report, given to OnCollisionEnter, Stay and Exit: the other
// collider (and its object and rigidbody), the contact points and the velocity of this object
// relative to the other one.
class Collision
{
public:
    Collision(Collider* other, std::vector<ContactPoint> contacts, Vector3 relativeVelocity)
        : m_Other(other), m_Contacts(std::move(contacts)), m_RelativeVelocity(relativeVelocity)
    {
    }

    // Null once the other collider is destroyed.
    Collider* collider() const { return m_Other.Get(); }
    GameObject* gameObject() const { return m_Other ? m_Other->gameObject() : nullptr; }
    Transform* transform() const { return m_Other ? m_Other->transform() : nullptr; }
    Rigidbody* rigidbody() const { return m_Other ? m_Other->attachedRigidbody() : nullptr; }
    const std::vector<ContactPoint>& contacts() const { return m_Contacts; }
    int contactCount() const { return static_cast<int>(m_Contacts.size()); }
    // Throws EngineException for an index outside 0..contactCount-1.
    const ContactPoint& GetContact(int index) const;
    Vector3 relativeVelocity() const { return m_RelativeVelocity; }

private:
    Ref<Collider> m_Other;
    std::vector<ContactPoint> m_Contacts;
    Vector3 m_RelativeVelocity;
};

}  // namespace Engine
