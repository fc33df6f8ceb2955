// Transform: a game object's place in the hierarchy (parent, ordered children, lookup by path)
// and its pose: position, rotation and scale, local to the parent and in the world.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/math/Matrix4x4.h"
#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/ComponentType.h"
#include "kestrel/engine/object/Space.h"

namespace Engine
{

// Every game object has exactly one, made with it and destroyed with it; a UI object's is a
// RectTransform. The local pose is stored (position, unit rotation, scale) and the world pose
// is worked out from the parents on each query, so it never goes stale. The world is the
// engine's left-handed y-up one; Euler angles are degrees, read back in [0, 360).
class Transform : public Component
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    // Scene files give the local pose, the rotation as Euler angles in degrees; scripts see
    // those fields under the same names.
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("m_LocalPosition", &Transform::m_LocalPosition)
            .Field("m_LocalScale", &Transform::m_LocalScale)
            .SceneProperty(
                "m_LocalEulerAngles", FieldKind::Vector3,
                [](Transform& t, const FieldValue& v)
                { t.SetLocalEulerAngles(FieldValueAs<Vector3>(v, "m_LocalEulerAngles")); },
                [](const Transform& t) -> FieldValue { return t.localEulerAngles(); })
            .Property("m_LocalEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles);
        // Script members by the engine's names. A target transform for LookAt is given by its
        // position, and Rotate about an axis names its space: Lua numbers cannot tell an
        // angle from a Space.
        d.Property(
             "parent", &Transform::parent, +[](Transform& t, Transform* p) { t.SetParent(p); })
            .Property("root", &Transform::root)
            .Property("childCount", &Transform::childCount)
            .Method("GetChild", &Transform::GetChild)
            .Method("Find", &Transform::Find)
            .Method("IsChildOf", &Transform::IsChildOf)
            .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
            .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
            .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
            .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
            .Method(
                "SetParent", +[](Transform& t, Transform* p) { t.SetParent(p); })
            .Method("SetParent", static_cast<void (Transform::*)(Transform*, bool)>(&Transform::SetParent))
            .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
            .Property("position", &Transform::position, &Transform::SetPosition)
            .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
            .Property("rotation", &Transform::rotation, &Transform::SetRotation)
            .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
            .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
            .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
            .Property("lossyScale", &Transform::lossyScale)
            .Property("localToWorldMatrix", &Transform::localToWorldMatrix)
            .Property("worldToLocalMatrix", &Transform::worldToLocalMatrix)
            .Property("right", &Transform::right)
            .Property("up", &Transform::up)
            .Property("forward", &Transform::forward)
            .Method("TransformPoint", &Transform::TransformPoint)
            .Method("TransformDirection", &Transform::TransformDirection)
            .Method("TransformVector", &Transform::TransformVector)
            .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
            .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
            .Method("InverseTransformVector", &Transform::InverseTransformVector)
            .Method(
                "LookAt", +[](Transform& t, Vector3 target) { t.LookAt(target); })
            .Method(
                "LookAt", +[](Transform& t, Vector3 target, Vector3 worldUp) { t.LookAt(target, worldUp); })
            .Method(
                "Rotate", +[](Transform& t, Vector3 eulers) { t.Rotate(eulers); })
            .Method(
                "Rotate",
                +[](Transform& t, Vector3 eulers, Space relativeTo) { t.Rotate(eulers, relativeTo); })
            .Method(
                "Rotate", +[](Transform& t, Vector3 axis, float angle, Space relativeTo)
                          { t.Rotate(axis, angle, relativeTo); })
            .Method(
                "Translate", +[](Transform& t, Vector3 translation) { t.Translate(translation); })
            .Method(
                "Translate", +[](Transform& t, Vector3 translation, Space relativeTo)
                             { t.Translate(translation, relativeTo); });
    }

    Transform() = default;

    Transform* parent() const { return m_Parent; }
    // Null makes it a root of its scene. A parent below this transform is refused. Keeps the
    // world pose (the local one changes to match), as SetParent(parent, true).
    void SetParent(Transform* parent) { SetParent(parent, true); }
    // With worldPositionStays false the local pose is kept and the world pose moves with the
    // new parent. A scale cannot always be kept exactly (a rotated parent with an uneven scale
    // would shear it); the nearest axis scale is taken then.
    void SetParent(Transform* parent, bool worldPositionStays);
    Transform* root() const;

    int childCount() const { return static_cast<int>(m_Children.size()); }
    // Throws for an index outside 0..childCount-1.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return m_Children; }

    // A child by name ("a") or a descendant by path ("a/b/c"), inactive ones included; the
    // first match in sibling order at each step. Null when missing or the path has an empty part.
    Transform* Find(const std::string& path) const;
    // True for this transform and everything below `ancestor`.
    bool IsChildOf(const Transform* ancestor) const;

    // Position among the siblings (among the scene's roots for a root).
    int GetSiblingIndex() const;
    // Clamped to the sibling range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // "Root/Child/Leaf": the names from the root down to this one.
    std::string GetPath() const;

    // --- pose relative to the parent
    Vector3 localPosition() const { return m_LocalPosition; }
    void SetLocalPosition(Vector3 value) { m_LocalPosition = value; }
    Quaternion localRotation() const { return m_LocalRotation; }
    // Stored normalised; a unit quaternion (within rounding) is stored as given.
    void SetLocalRotation(Quaternion value);
    Vector3 localEulerAngles() const { return m_LocalRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 value) { m_LocalRotation = Quaternion::Euler(value); }
    Vector3 localScale() const { return m_LocalScale; }
    void SetLocalScale(Vector3 value) { m_LocalScale = value; }

    // --- pose in the world
    Vector3 position() const;
    void SetPosition(Vector3 value);
    Quaternion rotation() const;
    void SetRotation(Quaternion value);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 value) { SetRotation(Quaternion::Euler(value)); }
    // The world scale as far as axis scales can say it (exact without rotated, unevenly
    // scaled parents).
    Vector3 lossyScale() const;
    Matrix4x4 localToWorldMatrix() const;
    // Zero when a scale of 0 (here or above) makes the pose singular.
    Matrix4x4 worldToLocalMatrix() const;
    // The local axes in the world, unit length.
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }

    // A local point into the world (position, rotation and scale).
    Vector3 TransformPoint(Vector3 point) const { return localToWorldMatrix().MultiplyPoint3x4(point); }
    // A local direction into the world (rotation only: the length stays).
    Vector3 TransformDirection(Vector3 direction) const { return rotation() * direction; }
    // A local offset into the world (rotation and scale, no position).
    Vector3 TransformVector(Vector3 vector) const { return localToWorldMatrix().MultiplyVector(vector); }
    Vector3 InverseTransformPoint(Vector3 point) const
    {
        return worldToLocalMatrix().MultiplyPoint3x4(point);
    }
    Vector3 InverseTransformDirection(Vector3 direction) const
    {
        return Quaternion::Inverse(rotation()) * direction;
    }
    Vector3 InverseTransformVector(Vector3 vector) const
    {
        return worldToLocalMatrix().MultiplyVector(vector);
    }

    // Turns so forward points at the world point, up as near worldUp as that allows; a target
    // on the transform's own position changes nothing.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up())
    {
        LookAt(target.position(), worldUp);
    }
    // By Euler angles (z, then x, then y) about the own axes (Self) or the world's.
    void Rotate(Vector3 eulers, Space relativeTo = Space::Self);
    void Rotate(Vector3 axis, float angle, Space relativeTo = Space::Self);
    // Moves along the own axes (Self: rotation applied, scale not) or the world's.
    void Translate(Vector3 translation, Space relativeTo = Space::Self);

private:
    friend class detail::World;

    void Turn(Quaternion turn, Space relativeTo);

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale{1, 1, 1};
};

}  // namespace Engine
