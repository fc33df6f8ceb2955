// EngineExtension's Lua side: each member as a method of its first argument's class. Where an
// engine class already has a member of that name and argument count, one method serves both.
#include "kestrel/script/ClassBinder.h"
#include "kestrel/shell/EngineExtension.h"

namespace KTOV_Lumen::Slot::Common::Utility
{

namespace
{

using E = EngineExtension;
using Engine::GameObject;
using Engine::RectTransform;
using Engine::Transform;
using Engine::Vector3;

// Gives the scene-object methods the transform that the Transform* members work on, so each such
// member needs only one C++ form. The call sits in the argument list of the E member, so it
// finishes first: a null object raises here and the member's body is never entered. For example,
// SetPivotX on a scene object becomes SetPivotAxis(TransformOf(g), 0, v).
Transform* TransformOf(GameObject* go)
{
    // The test must come before the call below, because calling a method through a null pointer is
    // undefined behaviour in C++ rather than an exception. It gives scene objects the same result
    // that the header promises for a missing object.
    if (go == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
    // The plain transform is handed on with no cast to a UI rect. The anchored position, anchor
    // and pivot members do that test themselves, so a scene object without a UI rect meets the
    // same log and the same 0 from the getters as a transform does.
    return go->transform();
}

}  // namespace

// Adds the Lua methods class by class, with every binder working on the same env. Members that
// take an axis number are split into X, Y and Z names by small lambdas that fix the number, so the
// C++ side keeps one body per operation. With anchors two numbers are fixed: SetAnchorsMaxY calls
// SetAnchorAxis(tr, 1, 1, v), where the first 1 means max and the second means y. The plus before
// a lambda turns it into a plain function pointer, which works only while the lambda captures
// nothing.
void EngineExtension::Register(Script::LuaEnv& env)
{
    // The first three binders are named because methods are added to them in more than one
    // statement or through a long chain, while the later classes use a temporary that lives just
    // for its own chain. This one carries the members that take a Transform*, including the
    // anchored position, anchor and pivot ones that test for a UI rect at run time. GetChildSafe
    // is bound directly, so its index stays zero-based as in C++, although Lua lists usually start
    // at 1.
    Script::ClassBinder<Transform> t(env);
    // Repeats many of the transform's names for scripts that hold a scene object. The size methods
    // differ from the rest: they pass the object itself to the GameObject* overloads instead of
    // calling TransformOf, so a null object is dealt with in those overloads. The tweens,
    // CopyPosition, GetAnchoredPosition and GetChildSafe are added to the transform only. A new
    // Transform* member therefore needs a second entry here if scene objects are to have it too.
    Script::ClassBinder<GameObject> o(env);
    // Kept apart from the transform binder because its members take a RectTransform*, so the
    // parameter type states the need for a UI rect and no run-time test with a log is described
    // for them.
    Script::ClassBinder<RectTransform> r(env);

    // SetActive has a single C++ form, so its address can be passed as it is. SetActiveIfNecessary
    // exists for both a scene object and a transform, and the bare address would not say which is
    // meant; the lambda's typed first parameter settles it. The same holds for SetLocalScale,
    // which is added twice under one name, once with one value and once with three, so the two
    // forms differ in argument count.
    t.Method("SetActive", &E::SetActive)
        .Method(
            "SetActiveIfNecessary", +[](Transform* tr, bool v) { E::SetActiveIfNecessary(tr, v); });
    // The GameObject* parameter selects the other overload of SetActiveIfNecessary. The object
    // goes through unchanged, without TransformOf, because this overload works on the scene object
    // itself.
    o.Method(
        "SetActiveIfNecessary", +[](GameObject* go, bool v) { E::SetActiveIfNecessary(go, v); });

    // Axis members, x y z.
    t.Method(
         "SetLocalPositionX", +[](Transform* tr, float v) { E::SetLocalPositionAxis(tr, 0, v); })
        .Method(
            "SetLocalPositionY", +[](Transform* tr, float v) { E::SetLocalPositionAxis(tr, 1, v); })
        .Method(
            "SetLocalPositionZ", +[](Transform* tr, float v) { E::SetLocalPositionAxis(tr, 2, v); })
        .Method(
            "GetLocalPositionX", +[](Transform* tr) { return E::GetLocalPositionAxis(tr, 0); })
        .Method(
            "GetLocalPositionY", +[](Transform* tr) { return E::GetLocalPositionAxis(tr, 1); })
        .Method(
            "GetLocalPositionZ", +[](Transform* tr) { return E::GetLocalPositionAxis(tr, 2); })
        .Method(
            "AddLocalPositionX", +[](Transform* tr, float v) { E::AddLocalPositionAxis(tr, 0, v); })
        .Method(
            "AddLocalPositionY", +[](Transform* tr, float v) { E::AddLocalPositionAxis(tr, 1, v); })
        .Method(
            "AddLocalPositionZ", +[](Transform* tr, float v) { E::AddLocalPositionAxis(tr, 2, v); })
        .Method("SetLocalPosition", &E::SetLocalPosition)
        .Method("SetLocalPositionXY", &E::SetLocalPositionXY)
        .Method(
            "SetPositionX", +[](Transform* tr, float v) { E::SetPositionAxis(tr, 0, v); })
        .Method(
            "SetPositionY", +[](Transform* tr, float v) { E::SetPositionAxis(tr, 1, v); })
        .Method(
            "SetPositionZ", +[](Transform* tr, float v) { E::SetPositionAxis(tr, 2, v); })
        .Method("GetPosition", &E::GetPosition)
        .Method(
            "GetPositionX", +[](Transform* tr) { return E::GetPositionAxis(tr, 0); })
        .Method(
            "GetPositionY", +[](Transform* tr) { return E::GetPositionAxis(tr, 1); })
        .Method(
            "GetPositionZ", +[](Transform* tr) { return E::GetPositionAxis(tr, 2); })
        .Method("SetPosition", &E::SetPosition)
        .Method("CopyPosition", &E::CopyPosition)
        .Method(
            "SetAnchoredPositionX", +[](Transform* tr, float v) { E::SetAnchoredPositionAxis(tr, 0, v); })
        .Method(
            "SetAnchoredPositionY", +[](Transform* tr, float v) { E::SetAnchoredPositionAxis(tr, 1, v); })
        .Method(
            "GetAnchoredPositionX", +[](Transform* tr) { return E::GetAnchoredPositionAxis(tr, 0); })
        .Method(
            "GetAnchoredPositionY", +[](Transform* tr) { return E::GetAnchoredPositionAxis(tr, 1); })
        .Method(
            "AddAnchoredPositionX", +[](Transform* tr, float v) { E::AddAnchoredPositionAxis(tr, 0, v); })
        .Method(
            "AddAnchoredPositionY", +[](Transform* tr, float v) { E::AddAnchoredPositionAxis(tr, 1, v); })
        .Method("SetAnchoredPosition", &E::SetAnchoredPosition)
        .Method("SetAnchoredPositionXY", &E::SetAnchoredPositionXY)
        .Method("GetAnchoredPosition", &E::GetAnchoredPosition)
        .Method("CopyAnchoredPositionFromTransform", &E::CopyAnchoredPositionFromTransform)
        .Method(
            "SetLocalScale", +[](Transform* tr, float v) { E::SetLocalScale(tr, v); })
        .Method(
            "SetLocalScale", +[](Transform* tr, float x, float y, float z) { E::SetLocalScale(tr, x, y, z); })
        .Method(
            "SetLocalScaleX", +[](Transform* tr, float v) { E::SetLocalScaleAxis(tr, 0, v); })
        .Method(
            "SetLocalScaleY", +[](Transform* tr, float v) { E::SetLocalScaleAxis(tr, 1, v); })
        .Method(
            "SetLocalScaleZ", +[](Transform* tr, float v) { E::SetLocalScaleAxis(tr, 2, v); })
        .Method(
            "GetLocalScaleX", +[](Transform* tr) { return E::GetLocalScaleAxis(tr, 0); })
        .Method(
            "GetLocalScaleY", +[](Transform* tr) { return E::GetLocalScaleAxis(tr, 1); })
        .Method(
            "GetLocalScaleZ", +[](Transform* tr) { return E::GetLocalScaleAxis(tr, 2); })
        .Method(
            "SetAnchorsMinX", +[](Transform* tr, float v) { E::SetAnchorAxis(tr, 0, 0, v); })
        .Method(
            "SetAnchorsMinY", +[](Transform* tr, float v) { E::SetAnchorAxis(tr, 0, 1, v); })
        .Method(
            "SetAnchorsMaxX", +[](Transform* tr, float v) { E::SetAnchorAxis(tr, 1, 0, v); })
        .Method(
            "SetAnchorsMaxY", +[](Transform* tr, float v) { E::SetAnchorAxis(tr, 1, 1, v); })
        .Method(
            "GetAnchorsMinX", +[](Transform* tr) { return E::GetAnchorAxis(tr, 0, 0); })
        .Method(
            "GetAnchorsMinY", +[](Transform* tr) { return E::GetAnchorAxis(tr, 0, 1); })
        .Method(
            "GetAnchorsMaxX", +[](Transform* tr) { return E::GetAnchorAxis(tr, 1, 0); })
        .Method(
            "GetAnchorsMaxY", +[](Transform* tr) { return E::GetAnchorAxis(tr, 1, 1); })
        .Method("SetAnchors", &E::SetAnchors)
        .Method(
            "SetPivotX", +[](Transform* tr, float v) { E::SetPivotAxis(tr, 0, v); })
        .Method(
            "SetPivotY", +[](Transform* tr, float v) { E::SetPivotAxis(tr, 1, v); })
        .Method(
            "GetPivotX", +[](Transform* tr) { return E::GetPivotAxis(tr, 0); })
        .Method(
            "GetPivotY", +[](Transform* tr) { return E::GetPivotAxis(tr, 1); })
        .Method("SetPivot", &E::SetPivot)
        .Method(
            "SetLocalEulerRotationX", +[](Transform* tr, float v) { E::SetLocalEulerRotationAxis(tr, 0, v); })
        .Method(
            "SetLocalEulerRotationY", +[](Transform* tr, float v) { E::SetLocalEulerRotationAxis(tr, 1, v); })
        .Method(
            "SetLocalEulerRotationZ", +[](Transform* tr, float v) { E::SetLocalEulerRotationAxis(tr, 2, v); })
        .Method("SetLocalEulerRotation", &E::SetLocalEulerRotation)
        .Method(
            "GetLocalEulerRotationX", +[](Transform* tr) { return E::GetLocalEulerRotationAxis(tr, 0); })
        .Method(
            "GetLocalEulerRotationY", +[](Transform* tr) { return E::GetLocalEulerRotationAxis(tr, 1); })
        .Method(
            "GetLocalEulerRotationZ", +[](Transform* tr) { return E::GetLocalEulerRotationAxis(tr, 2); })
        .Method(
            "DOPunchPositionX", +[](Transform* tr, float p, float d, int v, float e, bool s)
                                { return E::DOPunchPositionAxis(tr, 0, p, d, v, e, s); })
        .Method(
            "DOPunchPositionY", +[](Transform* tr, float p, float d, int v, float e, bool s)
                                { return E::DOPunchPositionAxis(tr, 1, p, d, v, e, s); })
        .Method("DOPunchScaleXY", &E::DOPunchScaleXY)
        .Method("DOShakeScaleXY", &E::DOShakeScaleXY)
        .Method("DOLocalScaleXY", &E::DOLocalScaleXY)
        .Method("DOLocalScale", &E::DOLocalScale)
        .Method("DOMoveXY", &E::DOMoveXY)
        .Method("DOMoveTransformPosition", &E::DOMoveTransformPosition)
        .Method("DOMoveTransformRotate", &E::DOMoveTransformRotate)
        .Method("GetChildSafe", &E::GetChildSafe)
        // The transform's own SetParent(parent, stays) and the form with a parent object.
        .Method(
            "SetParent",
            +[](Transform* tr, Engine::Object* parent, bool stays)
            {
                // The parent arrives as the common base type, so one Lua method can take either a
                // scene object or a transform, and the real type is found at run time. A null
                // parent is allowed here: dynamic_cast of null gives null, so it simply moves on
                // to the second half.
                if (auto* go = dynamic_cast<GameObject*>(parent))
                {
                    // The typed go selects the overload for a transform with a scene-object
                    // parent. The null test further down is not reached on this path, so a missing
                    // tr is left to that member.
                    E::SetParent(tr, go, stays);
                    // Without this return, control would run on to the engine call below. The cast
                    // there looks for a Transform, so a scene-object parent would come out as null
                    // and the parent just set would be replaced.
                    return;
                }
                // Needed on this path alone, since the next call is made on tr itself rather than
                // through an E member. It raises the same exception type as TransformOf does for a
                // missing scene object.
                if (tr == nullptr)
                {
                    throw VEX::Kestrel::Core::NullReferenceException();
                }
                // Calls the engine's own method, which this entry has to keep available because it
                // shares the name and argument count. A transform parent, UI rects included,
                // passes the cast. A null parent stays null, and an object that is neither a scene
                // object nor a transform also becomes null, so the engine sees those two cases as
                // the same.
                tr->SetParent(dynamic_cast<Transform*>(parent), stays);
            });

    // The scene-object forms go through the object's transform.
    o.Method(
         "SetLocalPositionX", +[](GameObject* g, float v) { E::SetLocalPositionAxis(TransformOf(g), 0, v); })
        .Method(
            "SetLocalPositionY",
            +[](GameObject* g, float v) { E::SetLocalPositionAxis(TransformOf(g), 1, v); })
        .Method(
            "SetLocalPositionZ",
            +[](GameObject* g, float v) { E::SetLocalPositionAxis(TransformOf(g), 2, v); })
        .Method(
            "GetLocalPositionX", +[](GameObject* g) { return E::GetLocalPositionAxis(TransformOf(g), 0); })
        .Method(
            "GetLocalPositionY", +[](GameObject* g) { return E::GetLocalPositionAxis(TransformOf(g), 1); })
        .Method(
            "GetLocalPositionZ", +[](GameObject* g) { return E::GetLocalPositionAxis(TransformOf(g), 2); })
        .Method(
            "AddLocalPositionX",
            +[](GameObject* g, float v) { E::AddLocalPositionAxis(TransformOf(g), 0, v); })
        .Method(
            "AddLocalPositionY",
            +[](GameObject* g, float v) { E::AddLocalPositionAxis(TransformOf(g), 1, v); })
        .Method(
            "AddLocalPositionZ",
            +[](GameObject* g, float v) { E::AddLocalPositionAxis(TransformOf(g), 2, v); })
        .Method(
            "SetLocalPosition",
            +[](GameObject* g, float x, float y, float z) { E::SetLocalPosition(TransformOf(g), x, y, z); })
        .Method(
            "SetLocalPositionXY",
            +[](GameObject* g, float x, float y) { E::SetLocalPositionXY(TransformOf(g), x, y); })
        .Method(
            "SetPositionX", +[](GameObject* g, float v) { E::SetPositionAxis(TransformOf(g), 0, v); })
        .Method(
            "SetPositionY", +[](GameObject* g, float v) { E::SetPositionAxis(TransformOf(g), 1, v); })
        .Method(
            "SetPositionZ", +[](GameObject* g, float v) { E::SetPositionAxis(TransformOf(g), 2, v); })
        .Method(
            "GetPosition", +[](GameObject* g) { return E::GetPosition(TransformOf(g)); })
        .Method(
            "GetPositionX", +[](GameObject* g) { return E::GetPositionAxis(TransformOf(g), 0); })
        .Method(
            "GetPositionY", +[](GameObject* g) { return E::GetPositionAxis(TransformOf(g), 1); })
        .Method(
            "GetPositionZ", +[](GameObject* g) { return E::GetPositionAxis(TransformOf(g), 2); })
        .Method(
            "SetPosition", +[](GameObject* g, Vector3 v) { E::SetPosition(TransformOf(g), v); })
        .Method(
            "SetAnchoredPositionX",
            +[](GameObject* g, float v) { E::SetAnchoredPositionAxis(TransformOf(g), 0, v); })
        .Method(
            "SetAnchoredPositionY",
            +[](GameObject* g, float v) { E::SetAnchoredPositionAxis(TransformOf(g), 1, v); })
        .Method(
            "GetAnchoredPositionX",
            +[](GameObject* g) { return E::GetAnchoredPositionAxis(TransformOf(g), 0); })
        .Method(
            "GetAnchoredPositionY",
            +[](GameObject* g) { return E::GetAnchoredPositionAxis(TransformOf(g), 1); })
        .Method(
            "AddAnchoredPositionX",
            +[](GameObject* g, float v) { E::AddAnchoredPositionAxis(TransformOf(g), 0, v); })
        .Method(
            "AddAnchoredPositionY",
            +[](GameObject* g, float v) { E::AddAnchoredPositionAxis(TransformOf(g), 1, v); })
        .Method(
            "SetAnchoredPosition",
            +[](GameObject* g, float x, float y) { E::SetAnchoredPosition(TransformOf(g), x, y); })
        .Method(
            "SetAnchoredPositionXY",
            +[](GameObject* g, float x, float y) { E::SetAnchoredPositionXY(TransformOf(g), x, y); })
        .Method(
            "GetSizeX", +[](GameObject* g) { return E::GetSizeAxis(g, 0); })
        .Method(
            "GetSizeY", +[](GameObject* g) { return E::GetSizeAxis(g, 1); })
        .Method(
            "SetSize", +[](GameObject* g, float x, float y) { E::SetSize(g, x, y); })
        .Method(
            "SetSizeX", +[](GameObject* g, float v) { E::SetSizeAxis(g, 0, v); })
        .Method(
            "SetSizeY", +[](GameObject* g, float v) { E::SetSizeAxis(g, 1, v); })
        .Method(
            "GetSizeDeltaX", +[](GameObject* g) { return E::GetSizeDeltaAxis(g, 0); })
        .Method(
            "GetSizeDeltaY", +[](GameObject* g) { return E::GetSizeDeltaAxis(g, 1); })
        .Method(
            "SetSizeDeltaX", +[](GameObject* g, float v) { E::SetSizeDeltaAxis(g, 0, v); })
        .Method(
            "SetSizeDeltaY", +[](GameObject* g, float v) { E::SetSizeDeltaAxis(g, 1, v); })
        .Method(
            "SetLocalScale", +[](GameObject* g, float v) { E::SetLocalScale(TransformOf(g), v); })
        .Method(
            "SetLocalScale",
            +[](GameObject* g, float x, float y, float z) { E::SetLocalScale(TransformOf(g), x, y, z); })
        .Method(
            "SetLocalScaleX", +[](GameObject* g, float v) { E::SetLocalScaleAxis(TransformOf(g), 0, v); })
        .Method(
            "SetLocalScaleY", +[](GameObject* g, float v) { E::SetLocalScaleAxis(TransformOf(g), 1, v); })
        .Method(
            "SetLocalScaleZ", +[](GameObject* g, float v) { E::SetLocalScaleAxis(TransformOf(g), 2, v); })
        .Method(
            "GetLocalScaleX", +[](GameObject* g) { return E::GetLocalScaleAxis(TransformOf(g), 0); })
        .Method(
            "GetLocalScaleY", +[](GameObject* g) { return E::GetLocalScaleAxis(TransformOf(g), 1); })
        .Method(
            "GetLocalScaleZ", +[](GameObject* g) { return E::GetLocalScaleAxis(TransformOf(g), 2); })
        .Method(
            "SetAnchorsMinX", +[](GameObject* g, float v) { E::SetAnchorAxis(TransformOf(g), 0, 0, v); })
        .Method(
            "SetAnchorsMinY", +[](GameObject* g, float v) { E::SetAnchorAxis(TransformOf(g), 0, 1, v); })
        .Method(
            "SetAnchorsMaxX", +[](GameObject* g, float v) { E::SetAnchorAxis(TransformOf(g), 1, 0, v); })
        .Method(
            "SetAnchorsMaxY", +[](GameObject* g, float v) { E::SetAnchorAxis(TransformOf(g), 1, 1, v); })
        .Method(
            "GetAnchorsMinX", +[](GameObject* g) { return E::GetAnchorAxis(TransformOf(g), 0, 0); })
        .Method(
            "GetAnchorsMinY", +[](GameObject* g) { return E::GetAnchorAxis(TransformOf(g), 0, 1); })
        .Method(
            "GetAnchorsMaxX", +[](GameObject* g) { return E::GetAnchorAxis(TransformOf(g), 1, 0); })
        .Method(
            "GetAnchorsMaxY", +[](GameObject* g) { return E::GetAnchorAxis(TransformOf(g), 1, 1); })
        .Method(
            "SetAnchors", +[](GameObject* g, float a, float b, float c, float d)
                          { E::SetAnchors(TransformOf(g), a, b, c, d); })
        .Method(
            "SetPivotX", +[](GameObject* g, float v) { E::SetPivotAxis(TransformOf(g), 0, v); })
        .Method(
            "SetPivotY", +[](GameObject* g, float v) { E::SetPivotAxis(TransformOf(g), 1, v); })
        .Method(
            "GetPivotX", +[](GameObject* g) { return E::GetPivotAxis(TransformOf(g), 0); })
        .Method(
            "GetPivotY", +[](GameObject* g) { return E::GetPivotAxis(TransformOf(g), 1); })
        .Method(
            "SetPivot", +[](GameObject* g, float x, float y) { E::SetPivot(TransformOf(g), x, y); })
        .Method(
            "SetLocalEulerRotationX",
            +[](GameObject* g, float v) { E::SetLocalEulerRotationAxis(TransformOf(g), 0, v); })
        .Method(
            "SetLocalEulerRotationY",
            +[](GameObject* g, float v) { E::SetLocalEulerRotationAxis(TransformOf(g), 1, v); })
        .Method(
            "SetLocalEulerRotationZ",
            +[](GameObject* g, float v) { E::SetLocalEulerRotationAxis(TransformOf(g), 2, v); })
        .Method(
            "SetLocalEulerRotation", +[](GameObject* g, float x, float y, float z)
                                     { E::SetLocalEulerRotation(TransformOf(g), x, y, z); })
        .Method(
            "GetLocalEulerRotationX",
            +[](GameObject* g) { return E::GetLocalEulerRotationAxis(TransformOf(g), 0); })
        .Method(
            "GetLocalEulerRotationY",
            +[](GameObject* g) { return E::GetLocalEulerRotationAxis(TransformOf(g), 1); })
        .Method(
            "GetLocalEulerRotationZ",
            +[](GameObject* g) { return E::GetLocalEulerRotationAxis(TransformOf(g), 2); })
        .Method(
            "SetParent",
            +[](GameObject* g, Engine::Object* parent, bool stays)
            {
                // The same choice by run-time type as in the transform's SetParent, but here both
                // branches end in an E member, so there is no direct engine call and no null test
                // of g in this lambda. A null parent fails this cast and takes the else branch.
                if (auto* go = dynamic_cast<GameObject*>(parent))
                {
                    // With GameObject* for both arguments, this picks the overload that takes two
                    // scene objects, and finding the parent's transform is left to it.
                    E::SetParent(g, go, stays);
                }
                else
                {
                    // The cast also fixes the overload: its result has type Transform* even when
                    // it is null, so the call is never ambiguous, whereas a bare nullptr would fit
                    // both the scene-object and the transform parent. Null is passed on for a
                    // missing parent and for an object of any other kind.
                    E::SetParent(g, dynamic_cast<Transform*>(parent), stays);
                }
            })
        .Method("TryGetParticleMaxDurationIncludeChildren", &E::TryGetParticleMaxDurationIncludeChildren);

    // Each size name exists in C++ for both a rect and a scene object, so these lambdas use the
    // RectTransform* parameter to choose the rect form as well as to fix the axis. The edge
    // setters, CopyCorners and DOSizeDeltaSplit have one form each and are passed by address. As
    // an example, DOSizeDeltaY with 200, 0.5 and false calls DOSizeDeltaAxis(rt, 1, 200, 0.5,
    // false). The size methods here and those on the scene object should be changed together to
    // keep the two sides alike.
    r.Method(
         "GetSizeX", +[](RectTransform* rt) { return E::GetSizeAxis(rt, 0); })
        .Method(
            "GetSizeY", +[](RectTransform* rt) { return E::GetSizeAxis(rt, 1); })
        .Method(
            "SetSize", +[](RectTransform* rt, float x, float y) { E::SetSize(rt, x, y); })
        .Method(
            "SetSizeX", +[](RectTransform* rt, float v) { E::SetSizeAxis(rt, 0, v); })
        .Method(
            "SetSizeY", +[](RectTransform* rt, float v) { E::SetSizeAxis(rt, 1, v); })
        .Method(
            "GetSizeDeltaX", +[](RectTransform* rt) { return E::GetSizeDeltaAxis(rt, 0); })
        .Method(
            "GetSizeDeltaY", +[](RectTransform* rt) { return E::GetSizeDeltaAxis(rt, 1); })
        .Method(
            "SetSizeDeltaX", +[](RectTransform* rt, float v) { E::SetSizeDeltaAxis(rt, 0, v); })
        .Method(
            "SetSizeDeltaY", +[](RectTransform* rt, float v) { E::SetSizeDeltaAxis(rt, 1, v); })
        .Method("SetLeft", &E::SetLeft)
        .Method("SetRight", &E::SetRight)
        .Method("SetTop", &E::SetTop)
        .Method("SetBottom", &E::SetBottom)
        .Method("CopyCorners", &E::CopyCorners)
        .Method(
            "DOSizeDeltaX",
            +[](RectTransform* rt, float x, float d, bool s) { return E::DOSizeDeltaAxis(rt, 0, x, d, s); })
        .Method(
            "DOSizeDeltaY",
            +[](RectTransform* rt, float y, float d, bool s) { return E::DOSizeDeltaAxis(rt, 1, y, d, s); })
        .Method("DOSizeDeltaSplit", &E::DOSizeDeltaSplit);

    // Bound to the base graphic class because SetAlpha takes a Graphic*. The temporary binder
    // lasts until the end of the statement, which is long enough for the one method added.
    Script::ClassBinder<Engine::Graphic>(env).Method("SetAlpha", &E::SetAlpha);
    // Fill is a matter of images alone, so these two are added to Image and not to Graphic beside
    // SetAlpha. The two directions are separate methods with no further argument.
    Script::ClassBinder<Engine::Image>(env)
        .Method("SetHorizontalFillFromLeft", &E::SetHorizontalFillFromLeft)
        .Method("SetHorizontalFillFromRight", &E::SetHorizontalFillFromRight);
    // One SetNumber: a Lua integer beyond the signed range takes the unsigned form.
    Script::ClassBinder<Engine::Text>(env)
        .Method(
            "SetNumber",
            +[](Engine::Text* text, int64_t n)
            {
                // The number is taken as 64 bits wide so that its range can be tested before
                // anything is cut off. From -2147483648 to 2147483647 it goes to the signed form:
                // 5 and -1 both land here. The comparisons are made in 64 bits, so negative
                // numbers compare correctly, even with UINT32_MAX in the next test.
                if (n >= INT32_MIN && n <= INT32_MAX)
                {
                    // The range test above means the cast cannot change the value. It is also what
                    // selects the overload, as a 64-bit argument would fit the signed and the
                    // unsigned form equally well and would not compile.
                    E::SetNumber(text, static_cast<int32_t>(n));
                }
                else if (n > INT32_MAX && n <= UINT32_MAX)
                {
                    // Reached for 2147483648 to 4294967295. For example, 3000000000 keeps its
                    // value as uint32_t, while a cast to int32_t would show it as -1294967296. The
                    // lower bound in the condition matters too: without it, -3000000000 would pass
                    // the upper bound and be shown as 1294967296.
                    E::SetNumber(text, static_cast<uint32_t>(n));
                }
                else
                {
                    // Numbers below -2147483648 or above 4294967295 end here, such as -2147483649
                    // or 4294967296. Neither SetNumber has run by then, so the text keeps what it
                    // showed before, and the number is refused rather than wrapped round.
                    throw VEX::Kestrel::Core::OverflowException(
                        "Value was either too large or too small for an "
                        "Int32.");
                }
            })
        .Method("DOTextAlpha", &E::DOTextAlpha);
    // These members have one form each and are bound by address, so the Lua arguments follow the
    // C++ order after the animator: name, layer and frame for JumpToFrame, name and layer for
    // JumpToLastFrame. Changing a parameter list in the header therefore changes what scripts must
    // pass. The layer index is not shifted here.
    Script::ClassBinder<Engine::Animator>(env)
        .Method("GetAnimatorDuration", &E::GetAnimatorDuration)
        .Method("JumpToFrame", &E::JumpToFrame)
        .Method("JumpToLastFrame", &E::JumpToLastFrame);
    // Both methods need the particle system itself. A script that has only a scene object uses
    // TryGetParticleMaxDurationIncludeChildren, which is added to the scene-object class above
    // because its first argument is a GameObject*.
    Script::ClassBinder<Engine::ParticleSystem>(env)
        .Method("GetParticleDuration", &E::GetParticleDuration)
        .Method("GetParticleMaxDurationIncludeChildren", &E::GetParticleMaxDurationIncludeChildren);
}

}  // namespace KTOV_Lumen::Slot::Common::Utility
