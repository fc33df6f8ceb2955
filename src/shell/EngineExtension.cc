// EngineExtension: the operations, their tests of the rect kind and their log lines.
#include "kestrel/shell/EngineExtension.h"

#include <algorithm>
#include <cmath>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/platform/TweenShortcuts.h"
#include "kestrel/shell/LuaUtils.h"

namespace KTOV_Lumen::Slot::Common::Utility
{

using VEX::Kestrel::Core::NullReferenceException;

// Reads and changes transforms, rects, graphics, texts, animators and particle systems, often one
// axis at a time, and starts tweens on them. Single-axis setters copy the whole value, change one
// component through Axis and write the copy back. Bad input is met in two ways: Need throws
// NullReferenceException, while Tested logs an error and yields null, after which setters do
// nothing and getters return 0. Sizes pass through GetSize and SetSize, which account for the
// anchors. This array is scratch space shared by all CopyCorners calls, so its content means
// nothing between them and two calls must not overlap.
Engine::Vector3 EngineExtension::s_CachedWorldCorners[4];

namespace
{

// Callers pass a pointer through here at its first use; after that they may use the raw pointer
// directly, since a null one has already thrown.
template <class T>
T& Need(T* p)
{
    if (p == nullptr)
    {
        throw NullReferenceException();
    }
    return *p;
}

// Axis 0 is x, 1 is y and any other number is z; nothing is rejected. The result refers into the
// caller's vector, so it must be a named copy, and a change reaches the object only when that copy
// is written back.
float& Axis(Engine::Vector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// With two components, any axis other than 0 means y, so 2 does not fail here.
float& Axis(Engine::Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

// The transform as a UI rect, or null after the error line.
Engine::RectTransform* Tested(Engine::Transform* trans)
{
    // The cast of a null pointer is null as well, so a missing transform gives the same error line
    // as one of the wrong kind, and no exception.
    auto* rt = dynamic_cast<Engine::RectTransform*>(trans);
    if (rt == nullptr)
    {
        Engine::Debug::LogError("transform is not RectTransform");
    }
    return rt;
}

// The object's transform as a UI rect; NullReferenceException when it is not one.
Engine::RectTransform& RectOf(Engine::GameObject* go)
{
    // The inner Need covers a null object and the outer one a transform of another kind; both end
    // in the same exception.
    return Need(dynamic_cast<Engine::RectTransform*>(Need(go).transform()));
}

const char* TypeName(Engine::Image::Type type)
{
    switch (type)
    {
        case Engine::Image::Type::Simple:
            return "Simple";
        case Engine::Image::Type::Sliced:
            return "Sliced";
        case Engine::Image::Type::Tiled:
            return "Tiled";
        case Engine::Image::Type::Filled:
            return "Filled";
    }
    // Reached only by a value outside the listed enumerators, as a cast integer could be; the text
    // is used for logging only.
    return "Simple";
}

const char* MethodName(Engine::Image::FillMethod method)
{
    switch (method)
    {
        case Engine::Image::FillMethod::Horizontal:
            return "Horizontal";
        case Engine::Image::FillMethod::Vertical:
            return "Vertical";
        case Engine::Image::FillMethod::Radial90:
            return "Radial90";
        case Engine::Image::FillMethod::Radial180:
            return "Radial180";
        case Engine::Image::FillMethod::Radial360:
            return "Radial360";
    }
    return "Radial360";
}

void SetHorizontalFill(Engine::Image* image, int origin)
{
    Engine::Image& img = Need(image);
    // The origin is passed as a plain integer taken from OriginHorizontal, so it is applied only
    // to a horizontal fill. The image's type is reported in the warning but not tested.
    if (img.fillMethod() != Engine::Image::FillMethod::Horizontal)
    {
        Engine::Debug::LogWarning(std::string("image fill method is not horizontal ! type = ") +
                                  TypeName(img.type()) + "," +
                                  " fillMethod = " + MethodName(img.fillMethod()));
        return;
    }
    img.SetFillOrigin(origin);
}

}  // namespace

void EngineExtension::SetActive(Trans* trans, bool isActive)
{
    Need(trans).gameObject()->SetActive(isActive);
}

void EngineExtension::SetActiveIfNecessary(Object* go, bool isActive)
{
    // Compares the object's own flag, so an object already set as wanted gets no SetActive call at
    // all.
    if (Need(go).activeSelf() != isActive)
    {
        go->SetActive(isActive);
    }
}

void EngineExtension::SetActiveIfNecessary(Trans* trans, bool isActive)
{
    SetActiveIfNecessary(Need(trans).gameObject(), isActive);
}

void EngineExtension::SetLocalPositionAxis(Trans* trans, int axis, float value)
{
    Vector3 p = Need(trans).localPosition();
    Axis(p, axis) = value;
    trans->SetLocalPosition(p);
}

float EngineExtension::GetLocalPositionAxis(Trans* trans, int axis)
{
    Vector3 p = Need(trans).localPosition();
    return Axis(p, axis);
}

void EngineExtension::AddLocalPositionAxis(Trans* trans, int axis, float value)
{
    // The read comes first, so a null transform throws before anything is written.
    SetLocalPositionAxis(trans, axis, GetLocalPositionAxis(trans, axis) + value);
}

void EngineExtension::SetLocalPosition(Trans* trans, float x, float y, float z)
{
    Need(trans).SetLocalPosition({x, y, z});
}

void EngineExtension::SetLocalPositionXY(Trans* trans, float x, float y)
{
    // The current z is read before the call and passed back in, which leaves depth unchanged while
    // x and y are replaced.
    SetLocalPosition(trans, x, y, Need(trans).localPosition().z);
}

void EngineExtension::SetPositionAxis(Trans* trans, int axis, float value)
{
    Vector3 p = Need(trans).position();
    Axis(p, axis) = value;
    trans->SetPosition(p);
}

Engine::Vector3 EngineExtension::GetPosition(Trans* trans)
{
    return Need(trans).position();
}

float EngineExtension::GetPositionAxis(Trans* trans, int axis)
{
    Vector3 p = GetPosition(trans);
    return Axis(p, axis);
}

void EngineExtension::SetPosition(Trans* trans, Vector3 value)
{
    Need(trans).SetPosition(value);
}

void EngineExtension::CopyPosition(Trans* trans, Trans* targetTF)
{
    // Both pointers are checked and the target is read before the position is set, so a null on
    // either side changes nothing.
    Need(trans).SetPosition(Need(targetTF).position());
}

void EngineExtension::SetAnchoredPositionAxis(Trans* trans, int axis, float value)
{
    if (Rect* rt = Tested(trans))
    {
        Vector2 p = rt->anchoredPosition();
        Axis(p, axis) = value;
        rt->SetAnchoredPosition(p);
    }
}

float EngineExtension::GetAnchoredPositionAxis(Trans* trans, int axis)
{
    if (Rect* rt = Tested(trans))
    {
        Vector2 p = rt->anchoredPosition();
        return Axis(p, axis);
    }
    // Zero is also a valid position, so a caller cannot tell a failed test from the result; only
    // the error line shows it.
    return 0;
}

void EngineExtension::AddAnchoredPositionAxis(Trans* trans, int axis, float value)
{
    // For a transform that is not a rect, the read and the write each log an error and nothing
    // changes.
    SetAnchoredPositionAxis(trans, axis, GetAnchoredPositionAxis(trans, axis) + value);
}

void EngineExtension::SetAnchoredPosition(Trans* trans, float x, float y)
{
    if (Rect* rt = Tested(trans))
    {
        rt->SetAnchoredPosition({x, y});
    }
}

void EngineExtension::SetAnchoredPositionXY(Trans* trans, float x, float y)
{
    // Two separate read and write passes, so a wrong transform is logged twice here but once in
    // SetAnchoredPosition.
    SetAnchoredPositionAxis(trans, 0, x);
    SetAnchoredPositionAxis(trans, 1, y);
}

Engine::Vector2 EngineExtension::GetAnchoredPosition(Trans* trans)
{
    // Stricter than the single-axis getter: a transform that is not a rect throws here, where the
    // other logs and returns 0.
    return Need(dynamic_cast<Rect*>(Need(trans).transform())).anchoredPosition();
}

void EngineExtension::CopyAnchoredPositionFromTransform(Trans* trans, Trans* targetTrans)
{
    // Both sides are cast and reported before the decision, so one call logs both failures when
    // both are wrong; the copy needs both to be rects.
    auto* ori = dynamic_cast<Rect*>(trans);
    if (ori == nullptr)
    {
        Engine::Debug::LogError("cast ori Transform to RectTransform fail");
    }
    auto* target = dynamic_cast<Rect*>(targetTrans);
    if (target == nullptr)
    {
        Engine::Debug::LogError("cast target Transform to RectTransform fail");
    }
    if (ori != nullptr && target != nullptr)
    {
        ori->SetAnchoredPosition(target->anchoredPosition());
    }
}

void EngineExtension::CopyCorners(Rect* src, Rect* dst, float scaleFactor)
{
    // Both early returns come before the first write to dst, so a refused copy leaves it
    // untouched. A null src is noticed only after this parent test has passed.
    if (Need(dst).parentRect() == nullptr)
    {
        VEX::Kestrel::Engine::Log::Warning("dst's parent is not a RectTransform. Ignore.");
        return;
    }
    Need(src).GetWorldCorners(s_CachedWorldCorners);
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (0, 0) and (4, 2) give
    // (2, 1).
    const Vector3 centre = (s_CachedWorldCorners[0] + s_CachedWorldCorners[2]) * 0.5f;
    const Engine::Rect rect = src->rect();
    const float srcScale = src->lossyScale().x;
    const float ratio = dst->lossyScale().x / srcScale * scaleFactor;
    // The finite test also stops NaN and infinity from any other scale or factor, so neither can
    // get into the width and height set below.
    if (srcScale == 0 || !std::isfinite(ratio))
    {
        VEX::Kestrel::Engine::Log::Warning("src's scale is zero. Ignore.");
        return;
    }
    // Only x and y are taken from the centre; dst keeps its own z.
    SetPositionAxis(dst, 0, centre.x);
    SetPositionAxis(dst, 1, centre.y);
    LuaUtils::SetWidth(dst, rect.width * ratio);
    LuaUtils::SetHeight(dst, rect.height * ratio);
}

Engine::Vector2 EngineExtension::GetSize(Rect* rt)
{
    // Null counts as an empty size and is not an error. SetSize relies on this for a rect whose
    // parent is not a rect.
    if (rt == nullptr)
    {
        return {0, 0};
    }
    const Engine::Rect r = rt->rect();
    return {r.width, r.height};
}

float EngineExtension::GetSizeAxis(Rect* rt, int axis)
{
    Vector2 size = GetSize(rt);
    return Axis(size, axis);
}

float EngineExtension::GetSizeAxis(Object* go, int axis)
{
    // A null object throws, but an object whose transform is not a rect becomes a null Rect here
    // and so measures 0.
    return GetSizeAxis(dynamic_cast<Rect*>(Need(go).transform()), axis);
}

void EngineExtension::SetSize(Rect* rt, float x, float y)
{
    Rect& trans = Need(rt);
    const Vector2 min = trans.anchorMin();
    const Vector2 max = trans.anchorMax();
    // Without a parent rect this is (0, 0), so the anchor share below vanishes and the delta
    // equals the wanted size.
    const Vector2 parent = GetSize(trans.parentRect());
    // Exact comparison, as the layout does: anchors apart stretch with the parent.
    const float dx = min.x != max.x ? x - parent.x * (max.x - min.x) : x;
    const float dy = min.y != max.y ? y - parent.y * (max.y - min.y) : y;
    // The delta is the wanted size less what the anchors already span. For a width of 300 in a
    // parent 1000 wide with anchors at 0.25 and 0.75, the span is 500 and the delta -200; with
    // both anchors at 0.5 the delta is 300.
    trans.SetSizeDelta({dx, dy});
}

void EngineExtension::SetSize(Object* go, float x, float y)
{
    SetSize(&RectOf(go), x, y);
}

void EngineExtension::SetSizeAxis(Rect* rt, int axis, float value)
{
    // Need is applied first because GetSize would accept null and answer zero. The other axis is
    // passed back at its present size, so SetSize recomputes the same extent for it.
    Vector2 size = GetSize(&Need(rt));
    Axis(size, axis) = value;
    SetSize(rt, size.x, size.y);
}

void EngineExtension::SetSizeAxis(Object* go, int axis, float value)
{
    SetSizeAxis(&RectOf(go), axis, value);
}

float EngineExtension::GetSizeDeltaAxis(Rect* rt, int axis)
{
    // This is the raw delta, which equals the real size only on an axis whose two anchors
    // coincide; GetSizeAxis gives the real size.
    Vector2 delta = Need(rt).sizeDelta();
    return Axis(delta, axis);
}

float EngineExtension::GetSizeDeltaAxis(Object* go, int axis)
{
    return GetSizeDeltaAxis(&RectOf(go), axis);
}

void EngineExtension::SetSizeDeltaAxis(Rect* rt, int axis, float value)
{
    Vector2 delta = Need(rt).sizeDelta();
    Axis(delta, axis) = value;
    rt->SetSizeDelta(delta);
}

void EngineExtension::SetSizeDeltaAxis(Object* go, int axis, float value)
{
    SetSizeDeltaAxis(&RectOf(go), axis, value);
}

void EngineExtension::SetLocalScale(Trans* trans, float value)
{
    Need(trans).SetLocalScale({value, value, value});
}

void EngineExtension::SetLocalScale(Trans* trans, float x, float y, float z)
{
    Need(trans).SetLocalScale({x, y, z});
}

void EngineExtension::SetLocalScaleAxis(Trans* trans, int axis, float value)
{
    Vector3 s = Need(trans).localScale();
    Axis(s, axis) = value;
    trans->SetLocalScale(s);
}

float EngineExtension::GetLocalScaleAxis(Trans* trans, int axis)
{
    Vector3 s = Need(trans).localScale();
    return Axis(s, axis);
}

void EngineExtension::SetAnchorAxis(Trans* trans, int which, int axis, float value)
{
    if (Rect* rt = Tested(trans))
    {
        // For which, 0 means the minimum anchor and any other number the maximum; the write below
        // must use the same test, or one anchor would be copied over the other.
        Vector2 anchor = which == 0 ? rt->anchorMin() : rt->anchorMax();
        Axis(anchor, axis) = value;
        which == 0 ? rt->SetAnchorMin(anchor) : rt->SetAnchorMax(anchor);
    }
}

float EngineExtension::GetAnchorAxis(Trans* trans, int which, int axis)
{
    if (Rect* rt = Tested(trans))
    {
        Vector2 anchor = which == 0 ? rt->anchorMin() : rt->anchorMax();
        return Axis(anchor, axis);
    }
    return 0;
}

void EngineExtension::SetAnchors(Trans* trans, float minX, float minY, float maxX, float maxY)
{
    if (Rect* rt = Tested(trans))
    {
        // The values are written as given; an order of minimum and maximum or a range of 0 to 1 is
        // not enforced here.
        rt->SetAnchorMin({minX, minY});
        rt->SetAnchorMax({maxX, maxY});
    }
}

void EngineExtension::SetPivotAxis(Trans* trans, int axis, float value)
{
    if (Rect* rt = Tested(trans))
    {
        Vector2 pivot = rt->pivot();
        Axis(pivot, axis) = value;
        rt->SetPivot(pivot);
    }
}

float EngineExtension::GetPivotAxis(Trans* trans, int axis)
{
    if (Rect* rt = Tested(trans))
    {
        Vector2 pivot = rt->pivot();
        return Axis(pivot, axis);
    }
    return 0;
}

void EngineExtension::SetPivot(Trans* trans, float x, float y)
{
    if (Rect* rt = Tested(trans))
    {
        rt->SetPivot({x, y});
    }
}

void EngineExtension::SetLeft(Rect* rt, float left)
{
    Vector2 offset = Need(rt).offsetMin();
    // Left and bottom insets are stored as given, since offsetMin grows inward from the lower left
    // anchor; the y part is passed back unchanged.
    rt->SetOffsetMin({left, offset.y});
}

void EngineExtension::SetRight(Rect* rt, float right)
{
    Vector2 offset = Need(rt).offsetMax();
    // offsetMax grows outward to the right and up, so an inset needs the opposite sign: a right
    // inset of 20 is stored as -20. SetTop does the same for y.
    rt->SetOffsetMax({-right, offset.y});
}

void EngineExtension::SetTop(Rect* rt, float top)
{
    Vector2 offset = Need(rt).offsetMax();
    rt->SetOffsetMax({offset.x, -top});
}

void EngineExtension::SetBottom(Rect* rt, float bottom)
{
    Vector2 offset = Need(rt).offsetMin();
    rt->SetOffsetMin({offset.x, bottom});
}

void EngineExtension::SetLocalEulerRotationAxis(Trans* trans, int axis, float value)
{
    // All three angles are written back together, so the other two are set to whatever
    // localEulerAngles reported for them.
    Vector3 angles = Need(trans).localEulerAngles();
    Axis(angles, axis) = value;
    trans->SetLocalEulerAngles(angles);
}

void EngineExtension::SetLocalEulerRotation(Trans* trans, float x, float y, float z)
{
    Need(trans).SetLocalEulerAngles({x, y, z});
}

float EngineExtension::GetLocalEulerRotationAxis(Trans* trans, int axis)
{
    Vector3 angles = Need(trans).localEulerAngles();
    return Axis(angles, axis);
}

EngineExtension::TweenPtr EngineExtension::DOPunchPositionAxis(Trans* trans, int axis, float punch,
                                                               float duration, int vibrato, float elasticity,
                                                               bool snapping)
{
    // Starts from zero, so the punch acts on the chosen axis alone.
    Vector3 v{};
    Axis(v, axis) = punch;
    return Platform::TweenShortcuts::DOPunchPosition(Need(trans), v, duration, vibrato, elasticity, snapping);
}

EngineExtension::TweenPtr EngineExtension::DOPunchScaleXY(Trans* trans, float punchX, float punchY,
                                                          float duration, int vibrato, float elasticity)
{
    return Platform::TweenShortcuts::DOPunchScale(Need(trans), {punchX, punchY, 0}, duration, vibrato,
                                                  elasticity);
}

EngineExtension::TweenPtr EngineExtension::DOShakeScaleXY(Trans* trans, float strengthX, float strengthY,
                                                          float duration, int vibrato, float randomness,
                                                          bool fadeOut)
{
    // DOShakeScale takes the duration before the strength, the reverse of this function's own
    // order. The zero gives z no shake.
    return Platform::TweenShortcuts::DOShakeScale(Need(trans), duration, {strengthX, strengthY, 0}, vibrato,
                                                  randomness, fadeOut);
}

EngineExtension::TweenPtr EngineExtension::DOLocalScaleXY(Trans* trans, float scaleX, float scaleY,
                                                          float duration)
{
    return Platform::TweenShortcuts::DOScale(Need(trans), {scaleX, scaleY, 0}, duration);
}

EngineExtension::TweenPtr EngineExtension::DOLocalScale(Trans* trans, Vector3 scale, float duration)
{
    return Platform::TweenShortcuts::DOScale(Need(trans), scale, duration);
}

EngineExtension::TweenPtr EngineExtension::DOSizeDeltaAxis(Rect* rt, int axis, float value, float duration,
                                                           bool snapping)
{
    // The other axis gets its present value as its end value, read once when the call is made and
    // not again while the tween runs.
    Vector2 end = Need(rt).sizeDelta();
    Axis(end, axis) = value;
    return Platform::TweenShortcuts::DOSizeDelta(*rt, end, duration, snapping);
}

EngineExtension::TweenPtr EngineExtension::DOSizeDeltaSplit(Rect* rt, float x, float y, float duration,
                                                            bool snapping)
{
    return Platform::TweenShortcuts::DOSizeDelta(Need(rt), {x, y}, duration, snapping);
}

EngineExtension::TweenPtr EngineExtension::DOTextAlpha(Engine::Text* textComp, float alpha, float duration)
{
    // Starting from the current colour keeps red, green and blue at their present values as the
    // tween's end, so only alpha differs.
    Engine::Color end = Need(textComp).color();
    end.a = alpha;
    return Platform::TweenShortcuts::DOColor(*textComp, end, duration);
}

EngineExtension::TweenPtr EngineExtension::DOMoveXY(Trans* trans, float x, float y, float duration,
                                                    bool snapping)
{
    return Platform::TweenShortcuts::DOMove(Need(trans), {x, y, 0}, duration, snapping);
}

EngineExtension::TweenPtr EngineExtension::DOMoveTransformPosition(Trans* trans, Trans* target,
                                                                   float duration)
{
    // The target's position is sampled here once, so the tween heads for that point even if the
    // target moves later. DOMoveTransformRotate samples the rotation in the same way.
    return Platform::TweenShortcuts::DOMove(Need(trans), Need(target).position(), duration, false);
}

EngineExtension::TweenPtr EngineExtension::DOMoveTransformRotate(Trans* trans, Trans* target, float duration)
{
    return Platform::TweenShortcuts::DORotateQuaternion(Need(trans), Need(target).rotation(), duration);
}

void EngineExtension::SetAlpha(Engine::Graphic* graphic, float alpha)
{
    Engine::Color c = Need(graphic).color();
    c.a = alpha;
    graphic->SetColor(c);
}

void EngineExtension::SetHorizontalFillFromLeft(Engine::Image* image)
{
    SetHorizontalFill(image, static_cast<int>(Engine::Image::OriginHorizontal::Left));
}

void EngineExtension::SetHorizontalFillFromRight(Engine::Image* image)
{
    SetHorizontalFill(image, static_cast<int>(Engine::Image::OriginHorizontal::Right));
}

Engine::Transform* EngineExtension::GetChildSafe(Trans* trans, int index)
{
    // The null test stands first because childCount is read through the pointer. With three
    // children, 0 to 2 are accepted, and -1 or 3 gives null.
    if (trans == nullptr || index < 0 || index >= trans->childCount())
    {
        return nullptr;
    }
    return trans->GetChild(index);
}

void EngineExtension::SetParent(Object* go, Trans* parent, bool bWorldPositionStays)
{
    // The error line comes first because Need below still throws for the null object. The parent
    // is not checked in this overload; null is handed on to the transform.
    if (go == nullptr)
    {
        Engine::Debug::LogError("go is invalid ! ");
    }
    Need(go).transform()->SetParent(parent, bWorldPositionStays);
}

void EngineExtension::SetParent(Object* go, Object* parent, bool bWorldPositionStays)
{
    if (go == nullptr)
    {
        Engine::Debug::LogError("go is invalid ! ");
    }
    // Here the parent is required too. Both tests log before either Need throws, so two missing
    // objects leave two error lines.
    if (parent == nullptr)
    {
        Engine::Debug::LogError("parent is invalid ! ");
    }
    Need(go).transform()->SetParent(Need(parent).transform(), bWorldPositionStays);
}

void EngineExtension::SetParent(Trans* trans, Object* parent, bool bWorldPositionStays)
{
    if (trans == nullptr)
    {
        Engine::Debug::LogError("trans is invalid ! ");
    }
    if (parent == nullptr)
    {
        Engine::Debug::LogError("parent is invalid ! ");
    }
    Need(trans).SetParent(Need(parent).transform(), bWorldPositionStays);
}

void EngineExtension::SetNumber(Engine::Text* textComp, int32_t number)
{
    Need(textComp).SetText(std::to_string(number));
}

void EngineExtension::SetNumber(Engine::Text* textComp, uint32_t number)
{
    // The separate unsigned form keeps values above 2147483647 from being shown as negative
    // numbers.
    Need(textComp).SetText(std::to_string(number));
}

float EngineExtension::GetAnimatorDuration(Engine::Animator* animatorComp, int layerIndex)
{
    // The length belongs to the state the layer is in at the time of the call, so it depends on
    // what is playing then.
    return Need(animatorComp).CurrentStateLength(layerIndex);
}

void EngineExtension::JumpToFrame(Engine::Animator* animatorComp, const std::string& animationName,
                                  int layerIndex, float frame)
{
    // The speed goes to 0 so that the animator holds the pose it is sent to. Nothing here restores
    // it, so a caller who wants playback again must set the speed.
    Need(animatorComp).SetSpeed(0);
    animatorComp->Play(animationName, layerIndex, frame);
}

void EngineExtension::JumpToLastFrame(Engine::Animator* animatorComp, const std::string& animationName,
                                      int layerIndex)
{
    JumpToFrame(animatorComp, animationName, layerIndex, GetAnimatorDuration(animatorComp, layerIndex));
}

float EngineExtension::GetParticleDuration(Engine::ParticleSystem* ps)
{
    if (ps == nullptr)
    {
        return 0;
    }
    // A particle may be emitted at the very end of the duration and then live its whole lifetime:
    // a delay of 0.5, a duration of 2 and a lifetime of 1 give 3.5.
    return ps->startLifetimeMultiplier + ps->startDelayMultiplier + ps->duration;
}

float EngineExtension::GetParticleMaxDurationIncludeChildren(Engine::ParticleSystem* ps)
{
    if (ps == nullptr)
    {
        return 0;
    }
    float longest = GetParticleDuration(ps);
    for (Engine::ParticleSystem* each : ps->gameObject()->GetComponentsInChildren<Engine::ParticleSystem>())
    {
        // The systems are taken as running side by side, so the largest total counts and not the
        // sum; children of 1.5 and 3.5 give 3.5.
        longest = std::max(longest, GetParticleDuration(each));
    }
    return longest;
}

float EngineExtension::TryGetParticleMaxDurationIncludeChildren(Object* go)
{
    // An object without a particle system yields null and so 0, which lets the search go on
    // through its children instead of ending there.
    float longest = GetParticleMaxDurationIncludeChildren(Need(go).GetComponent<Engine::ParticleSystem>());
    Trans* trans = go->transform();
    for (int i = 0; i < trans->childCount(); ++i)
    {
        // Descends to every depth. Below an object that has a system, some systems may be measured
        // more than once, which cannot change a maximum.
        longest =
            std::max(longest, TryGetParticleMaxDurationIncludeChildren(trans->GetChild(i)->gameObject()));
    }
    return longest;
}

}  // namespace KTOV_Lumen::Slot::Common::Utility
