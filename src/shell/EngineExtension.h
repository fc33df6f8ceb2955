// EngineExtension: small extension operations on the engine's scene objects and components:
// axis-wise poses, UI rect layout values, graphic alpha, safe child lookup and re-parenting,
// number text, animator jumps, particle durations and tween shortcuts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/platform/Tween.h"

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot::Common::Utility
{

// The first argument is the object operated on; Lua reaches each member as a method of that
// argument's class (scene object, transform, rect transform, graphic, image, text, animator,
// particle system). An object that an operation needs and that is missing raises
// NullReferenceException, except where a member says otherwise. Members taking a Transform*
// "tested" accept any transform and log "transform is not RectTransform" for one that is not a
// UI rect (the getters then give 0). Main thread only.
class EngineExtension
{
public:
    EngineExtension() = delete;

    using Object = Engine::GameObject;
    using Trans = Engine::Transform;
    using Rect = Engine::RectTransform;
    using Vector2 = Engine::Vector2;
    using Vector3 = Engine::Vector3;

    // Active state.
    static void SetActive(Trans* trans, bool isActive);
    static void SetActiveIfNecessary(Object* go, bool isActive);
    static void SetActiveIfNecessary(Trans* trans, bool isActive);

    // Local position; axis 0, 1, 2 = x, y, z.
    static void SetLocalPositionAxis(Trans* trans, int axis, float value);
    static float GetLocalPositionAxis(Trans* trans, int axis);
    static void AddLocalPositionAxis(Trans* trans, int axis, float value);
    static void SetLocalPosition(Trans* trans, float x, float y, float z);
    static void SetLocalPositionXY(Trans* trans, float x, float y);

    // World position.
    static void SetPositionAxis(Trans* trans, int axis, float value);
    static Vector3 GetPosition(Trans* trans);
    static float GetPositionAxis(Trans* trans, int axis);
    static void SetPosition(Trans* trans, Vector3 value);
    static void CopyPosition(Trans* trans, Trans* targetTF);

    // Anchored position (tested).
    static void SetAnchoredPositionAxis(Trans* trans, int axis, float value);
    static float GetAnchoredPositionAxis(Trans* trans, int axis);
    static void AddAnchoredPositionAxis(Trans* trans, int axis, float value);
    static void SetAnchoredPosition(Trans* trans, float x, float y);
    static void SetAnchoredPositionXY(Trans* trans, float x, float y);
    // Not tested: a plain transform raises NullReferenceException.
    static Vector2 GetAnchoredPosition(Trans* trans);
    static void CopyAnchoredPositionFromTransform(Trans* trans, Trans* targetTrans);
    // Places and sizes dst over src; a src scale of 0 is refused with a warning.
    static void CopyCorners(Rect* src, Rect* dst, float scaleFactor);

    // Size (the laid-out rect) and size delta.
    static Vector2 GetSize(Rect* rt);
    static float GetSizeAxis(Rect* rt, int axis);
    static float GetSizeAxis(Object* go, int axis);
    static void SetSize(Rect* rt, float x, float y);
    static void SetSize(Object* go, float x, float y);
    static void SetSizeAxis(Rect* rt, int axis, float value);
    static void SetSizeAxis(Object* go, int axis, float value);
    static float GetSizeDeltaAxis(Rect* rt, int axis);
    static float GetSizeDeltaAxis(Object* go, int axis);
    static void SetSizeDeltaAxis(Rect* rt, int axis, float value);
    static void SetSizeDeltaAxis(Object* go, int axis, float value);

    // Local scale.
    static void SetLocalScale(Trans* trans, float value);
    static void SetLocalScale(Trans* trans, float x, float y, float z);
    static void SetLocalScaleAxis(Trans* trans, int axis, float value);
    static float GetLocalScaleAxis(Trans* trans, int axis);

    // Anchors and pivot (tested); which 0 = min, 1 = max.
    static void SetAnchorAxis(Trans* trans, int which, int axis, float value);
    static float GetAnchorAxis(Trans* trans, int which, int axis);
    static void SetAnchors(Trans* trans, float minX, float minY, float maxX, float maxY);
    static void SetPivotAxis(Trans* trans, int axis, float value);
    static float GetPivotAxis(Trans* trans, int axis);
    static void SetPivot(Trans* trans, float x, float y);

    // Edge offsets.
    static void SetLeft(Rect* rt, float left);
    static void SetRight(Rect* rt, float right);
    static void SetTop(Rect* rt, float top);
    static void SetBottom(Rect* rt, float bottom);

    // Local rotation in Euler angles.
    static void SetLocalEulerRotationAxis(Trans* trans, int axis, float value);
    static void SetLocalEulerRotation(Trans* trans, float x, float y, float z);
    static float GetLocalEulerRotationAxis(Trans* trans, int axis);

    // Tween shortcuts.
    using TweenPtr = std::shared_ptr<Platform::Tween>;
    static TweenPtr DOPunchPositionAxis(Trans* trans, int axis, float punch, float duration, int vibrato,
                                        float elasticity, bool snapping);
    static TweenPtr DOPunchScaleXY(Trans* trans, float punchX, float punchY, float duration, int vibrato,
                                   float elasticity);
    static TweenPtr DOShakeScaleXY(Trans* trans, float strengthX, float strengthY, float duration,
                                   int vibrato, float randomness, bool fadeOut);
    static TweenPtr DOLocalScaleXY(Trans* trans, float scaleX, float scaleY, float duration);
    static TweenPtr DOLocalScale(Trans* trans, Vector3 scale, float duration);
    static TweenPtr DOSizeDeltaAxis(Rect* rt, int axis, float value, float duration, bool snapping);
    static TweenPtr DOSizeDeltaSplit(Rect* rt, float x, float y, float duration, bool snapping);
    static TweenPtr DOTextAlpha(Engine::Text* textComp, float alpha, float duration);
    static TweenPtr DOMoveXY(Trans* trans, float x, float y, float duration, bool snapping);
    static TweenPtr DOMoveTransformPosition(Trans* trans, Trans* target, float duration);
    static TweenPtr DOMoveTransformRotate(Trans* trans, Trans* target, float duration);

    // Colour, fill, hierarchy, text, animator, particles.
    static void SetAlpha(Engine::Graphic* graphic, float alpha);
    static void SetHorizontalFillFromLeft(Engine::Image* image);
    static void SetHorizontalFillFromRight(Engine::Image* image);
    // Null for a missing transform or an index outside 0 .. childCount - 1.
    static Trans* GetChildSafe(Trans* trans, int index);
    static void SetParent(Object* go, Trans* parent, bool bWorldPositionStays);
    static void SetParent(Object* go, Object* parent, bool bWorldPositionStays);
    static void SetParent(Trans* trans, Object* parent, bool bWorldPositionStays);
    static void SetNumber(Engine::Text* textComp, int32_t number);
    static void SetNumber(Engine::Text* textComp, uint32_t number);
    static float GetAnimatorDuration(Engine::Animator* animatorComp, int layerIndex);
    static void JumpToFrame(Engine::Animator* animatorComp, const std::string& animationName, int layerIndex,
                            float frame);
    static void JumpToLastFrame(Engine::Animator* animatorComp, const std::string& animationName,
                                int layerIndex);
    static float GetParticleDuration(Engine::ParticleSystem* ps);
    static float GetParticleMaxDurationIncludeChildren(Engine::ParticleSystem* ps);
    static float TryGetParticleMaxDurationIncludeChildren(Object* go);

    // Adds the members to the engine classes' Lua sides.
    static void Register(Script::LuaEnv& env);

private:
    // Reused by CopyCorners for the engine's four corners.
    static Vector3 s_CachedWorldCorners[4];
};

}  // namespace KTOV_Lumen::Slot::Common::Utility
