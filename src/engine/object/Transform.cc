// Transform: hierarchy queries and the world pose from the chain of local ones; changes of parent
// go through the World (activity, scene roots).
#include "kestrel/engine/object/Transform.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

// Keeps a tree of transforms in which only local poses are stored; world values are computed by
// walking the parent links, and world setters convert back into the parent's space before storing.
// Parent changes go through the World, while sibling order is edited directly in the parent's
// child list or the scene's root list. Since nothing is cached, a change to one transform shows at
// once in everything below it, and each world query costs a walk up to the root.
void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    // With the same parent the world pose cannot change, so the restoring steps below are not
    // needed.
    if (parent == m_Parent || !worldPositionStays)
    {
        detail::World::Get().SetParent(*this, parent);
        return;
    }
    // The world pose must be read before the World changes the parent, because these getters
    // follow the current parent chain.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    detail::World::Get().SetParent(*this, parent);
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    const Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
    // World scale 2 under a parent scale of 4 gives a local scale of 0.5. On an axis where the
    // parent's scale is 0 no local value could restore it, so the old one stays.
    auto keep = [](float world, float parentAxis, float local)
    { return parentAxis != 0.0f ? world / parentAxis : local; };
    m_LocalScale = {keep(worldScale.x, parentScale.x, m_LocalScale.x),
                    keep(worldScale.y, parentScale.y, m_LocalScale.y),
                    keep(worldScale.z, parentScale.z, m_LocalScale.z)};
}

Transform* Transform::root() const
{
    const Transform* t = this;
    while (t->m_Parent)
    {
        t = t->m_Parent;
    }
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= childCount())
    {
        throw EngineException("Transform child index " + std::to_string(index) + " is out of range for '" +
                              GetPath() + "' (" + std::to_string(childCount()) + " children).");
    }
    return m_Children[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& path) const
{
    const Transform* current = this;
    size_t start = 0;
    while (true)
    {
        const size_t slash = path.find('/', start);
        const std::string_view part(path.data() + start,
                                    (slash == std::string::npos ? path.size() : slash) - start);
        // Catches an empty path, a leading or trailing slash and a doubled one: "a/" finds "a",
        // then meets an empty part and returns null.
        if (part.empty())
        {
            return nullptr;
        }
        const Transform* next = nullptr;
        for (const Transform* child : current->m_Children)
        {
            if (child->gameObject()->name() == part)
            {
                next = child;
                // The search does not come back to later siblings: if two children are named "a"
                // and only the second has a "b", "a/b" gives null.
                break;
            }
        }
        if (!next)
        {
            return nullptr;
        }
        current = next;
        if (slash == std::string::npos)
        {
            return const_cast<Transform*>(current);
        }
        start = slash + 1;
    }
}

bool Transform::IsChildOf(const Transform* ancestor) const
{
    // Starts at this transform itself, so it counts as its own child. A null ancestor gives false,
    // since the loop ends before comparing null.
    for (const Transform* t = this; t; t = t->m_Parent)
    {
        if (t == ancestor)
        {
            return true;
        }
    }
    return false;
}

int Transform::GetSiblingIndex() const
{
    if (m_Parent)
    {
        const auto& siblings = m_Parent->m_Children;
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    }
    // A root has no parent list to search; its order is that of the root objects of its scene.
    const auto& roots = detail::World::Get().RootsOf(gameObject()->scene().handle());
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

namespace
{

// Moves an item within its list; an item not found leaves the list alone. The index counts after
// removal: moving A to 1 in [A, B, C] first leaves [B, C], then gives [B, A, C].
template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
    {
        return;
    }
    list.erase(it);
    // The size is taken after the erase, so the upper bound is the end of the list and a huge
    // index appends.
    const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, item);
}

}  // namespace

void Transform::SetSiblingIndex(int index)
{
    if (m_Parent)
    {
        MoveTo(m_Parent->m_Children, this, index);
    }
    else
    {
        MoveTo(detail::World::Get().RootsOf(gameObject()->scene().handle()), gameObject(), index);
    }
}

void Transform::SetAsLastSibling()
{
    SetSiblingIndex(std::numeric_limits<int>::max());
}

std::string Transform::GetPath() const
{
    std::vector<const Transform*> chain;
    for (const Transform* t = this; t; t = t->m_Parent)
    {
        chain.push_back(t);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!path.empty())
        {
            path += '/';
        }
        path += (*it)->gameObject()->name();
    }
    return path;
}

Vector3 Transform::position() const
{
    // The local position is given in the parent's space, so the parent's matrix is applied and
    // this transform's own rotation and scale play no part.
    return m_Parent ? m_Parent->localToWorldMatrix().MultiplyPoint3x4(m_LocalPosition) : m_LocalPosition;
}

void Transform::SetPosition(Vector3 value)
{
    // Under a parent whose matrix is singular the inverse is the zero matrix, and the local
    // position becomes zero whatever the value.
    m_LocalPosition = m_Parent ? m_Parent->worldToLocalMatrix().MultiplyPoint3x4(value) : value;
}

Quaternion Transform::rotation() const
{
    Quaternion world = m_LocalRotation;
    for (const Transform* t = m_Parent; t; t = t->m_Parent)
    {
        // Each ancestor is multiplied on the left, giving root * ... * parent * local; quaternion
        // products do not commute, so the order matters.
        world = t->m_LocalRotation * world;
    }
    return world;
}

void Transform::SetLocalRotation(Quaternion value)
{
    // Renormalising a unit quaternion could move its last bits; drift from repeated turns is
    // caught once it grows past rounding.
    const float sqrLength = Quaternion::Dot(value, value);
    // The tolerance applies to the squared length, so it allows the length itself to be off by
    // about half as much.
    m_LocalRotation = Mathf::Abs(sqrLength - 1.0f) > 0.000001f ? value.normalized() : value;
}

void Transform::SetRotation(Quaternion value)
{
    // World is parent * local, so the parent's inverse goes on the left. With a parent turned 90
    // degrees about y, a world turn of 120 about y is stored as 30.
    SetLocalRotation(m_Parent ? Quaternion::Inverse(m_Parent->rotation()) * value : value);
}

Vector3 Transform::lossyScale() const
{
    // The world matrix with the world rotation taken off: its diagonal is the scale.
    const Matrix4x4 scaleAndShear = Matrix4x4::Rotate(Quaternion::Inverse(rotation())) * localToWorldMatrix();
    // Shear from rotated, unevenly scaled parents ends up off the diagonal and is dropped here.
    return {scaleAndShear.m00, scaleAndShear.m11, scaleAndShear.m22};
}

Matrix4x4 Transform::localToWorldMatrix() const
{
    const Matrix4x4 local = Matrix4x4::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    // TRS scales first, then rotates, then translates; the parent's matrix on the left acts after
    // all three.
    return m_Parent ? m_Parent->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const
{
    // Each level undone exactly (the conjugate is the transposed rotation), rather than the
    // product inverted, which a zero scale leaves only nearly singular after rounding.
    const Vector3 s = m_LocalScale;
    // A zero scale further up has the same effect, because the parent's zero matrix makes the
    // product below zero too.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f)
    {
        return Matrix4x4::zero();
    }
    // The steps of TRS are undone in reverse: translation, rotation, then scale. Unrotated, at x =
    // 3 with scale 2, a parent-space x of 7 becomes (7 - 3) / 2 = 2.
    const Matrix4x4 local = Matrix4x4::Scale({1.0f / s.x, 1.0f / s.y, 1.0f / s.z}) *
                            Matrix4x4::Rotate(Quaternion::Inverse(m_LocalRotation)) *
                            Matrix4x4::Translate(-m_LocalPosition);
    return m_Parent ? local * m_Parent->worldToLocalMatrix() : local;
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    const Vector3 forward = worldPosition - position();
    // A zero offset has no direction to look along, so the rotation is left as it was.
    if (forward == Vector3::zero())
    {
        return;
    }
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    Turn(Quaternion::Euler(eulers), relativeTo);
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo)
{
    Turn(Quaternion::AngleAxis(angle, axis), relativeTo);
}

void Transform::Turn(Quaternion turn, Space relativeTo)
{
    if (relativeTo == Space::Self)
    {
        // On the right, the turn acts about the transform's own axes, and the parents need not be
        // consulted.
        SetLocalRotation(m_LocalRotation * turn);
    }
    else
    {
        // On the left of the world rotation, the turn acts about the world's axes; SetRotation
        // then converts the result to local.
        SetRotation(turn * rotation());
    }
}

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    // The offset is added in world space either way, so an object scaled by 2 still moves one
    // world unit for a Self translation of length 1.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

}  // namespace Engine
