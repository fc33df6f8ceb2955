// Collision2D: what a behaviour is told about a 2D contact with another collider.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/physics/Collider2D.h"

namespace Engine
{

class GameObject;
class Rigidbody2D;
class Transform;

// One point of a 2D contact, as the receiving object sees it: the normal points from the other
// collider toward this one; separation is negative when they overlap. `collider` is the other
// one, `otherCollider` this object's (the engine's naming).
struct ContactPoint2D
{
    Vector2 point;
    Vector2 normal;
    float separation = 0;
    Ref<Collider2D> collider;
    Ref<Collider2D> otherCollider;
};

// Stands for the engine's 2D collision report, given to OnCollisionEnter2D, Stay2D and Exit2D:
// the other collider (`collider`, with its object and body), this object's (`otherCollider`),
// the contact points and this object's velocity relative to the other one. Scripts get a copy.
class Collision2D
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.Property("collider", &Collision2D::collider)
            .Property("otherCollider", &Collision2D::otherCollider)
            .Property("gameObject", &Collision2D::gameObject)
            .Property("transform", &Collision2D::transform)
            .Property("rigidbody", &Collision2D::rigidbody)
            .Property("otherRigidbody", &Collision2D::otherRigidbody)
            .Property("contactCount", &Collision2D::contactCount)
            .Property("relativeVelocity", &Collision2D::relativeVelocity);
    }

    Collision2D(Collider2D* other, Collider2D* own, std::vector<ContactPoint2D> contacts,
                Vector2 relativeVelocity)
        : m_Other(other), m_Own(own), m_Contacts(std::move(contacts)), m_RelativeVelocity(relativeVelocity)
    {
    }

    // Each null once its collider is destroyed.
    Collider2D* collider() const { return m_Other.Get(); }
    Collider2D* otherCollider() const { return m_Own.Get(); }
    GameObject* gameObject() const { return m_Other ? m_Other->gameObject() : nullptr; }
    Transform* transform() const { return m_Other ? m_Other->transform() : nullptr; }
    Rigidbody2D* rigidbody() const { return m_Other ? m_Other->attachedRigidbody() : nullptr; }
    Rigidbody2D* otherRigidbody() const { return m_Own ? m_Own->attachedRigidbody() : nullptr; }
    const std::vector<ContactPoint2D>& contacts() const { return m_Contacts; }
    int contactCount() const { return static_cast<int>(m_Contacts.size()); }
    Vector2 relativeVelocity() const { return m_RelativeVelocity; }

private:
    Ref<Collider2D> m_Other;
    Ref<Collider2D> m_Own;
    std::vector<ContactPoint2D> m_Contacts;
    Vector2 m_RelativeVelocity;
};

}  // namespace Engine
