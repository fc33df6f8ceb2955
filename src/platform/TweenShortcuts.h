// TweenShortcuts: the tweening package's ready-made tweens of engine properties; each is
// targeted at the object it changes, so it ends quietly once that object is destroyed.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/ui/CanvasGroup.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/platform/PathTween.h"
#include "kestrel/platform/Sequence.h"
#include "kestrel/platform/Tweener.h"
#include "kestrel/platform/VectorEffect.h"

namespace Platform
{

// Each takes its target by reference: the caller has checked that it exists.
class TweenShortcuts
{
public:
    // All members are static, so deleting the constructor rules out an object that would hold no
    // state.
    TweenShortcuts() = delete;

    // The start is read through the getter when the tween begins, not when this is called, so a
    // move made in between becomes the starting point. A zero, negative or non-finite duration
    // counts as 0, and the first update then sets the end. With snapping, each update rounds every
    // component: going from 0 to 3, a fraction of 0.4 gives 1.2 and sets 1.
    static std::shared_ptr<Tweener<Engine::Vector3>> DOMove(Engine::Transform& t, Engine::Vector3 end,
                                                            float duration, bool snapping = false);
    // ChangeValues on the returned tween can give it a new end. SetSnapping returns the base Tween
    // pointer, so keep this typed one if the end may change later.
    static std::shared_ptr<Tweener<Engine::Vector3>> DOLocalMove(Engine::Transform& t, Engine::Vector3 end,
                                                                 float duration, bool snapping = false);
    static std::shared_ptr<Tweener<Engine::Vector3>> DOScale(Engine::Transform& t, Engine::Vector3 end,
                                                             float duration);
    // Values in between come from SlerpUnclamped, so an eased fraction above 1 turns past the end
    // before the last update sets it exactly.
    static std::shared_ptr<Tweener<Engine::Quaternion>> DORotateQuaternion(Engine::Transform& t,
                                                                           Engine::Quaternion end,
                                                                           float duration);
    static std::shared_ptr<Tweener<Engine::Vector2>> DOSizeDelta(Engine::RectTransform& rt,
                                                                 Engine::Vector2 end, float duration,
                                                                 bool snapping = false);
    static std::shared_ptr<Tweener<Engine::Vector2>> DOAnchorPos(Engine::RectTransform& rt,
                                                                 Engine::Vector2 end, float duration,
                                                                 bool snapping = false);
    // The tweened value is a whole Color, so alpha moves towards end.a along with the other
    // channels; to keep alpha, pass the current one in end.
    static std::shared_ptr<Tweener<Engine::Color>> DOColor(Engine::Graphic& g, Engine::Color end,
                                                           float duration);
    static std::shared_ptr<Tweener<float>> DOFade(Engine::Graphic& g, float end, float duration);
    static std::shared_ptr<Tweener<float>> DOFade(Engine::CanvasGroup& g, float end, float duration);
    static std::shared_ptr<Tweener<float>> DOFillAmount(Engine::Image& image, float end, float duration);
    // The world position through the waypoints (see PathTween).
    static std::shared_ptr<PathTween> DOPath(Engine::Transform& t, std::vector<Engine::Vector3> waypoints,
                                             float duration, PathMode mode, int resolution);
    // The punch is an offset from the value read at the start, not a destination. An effect that
    // begins while another displaces the same property takes the displaced value as its resting
    // point.
    static std::shared_ptr<VectorEffect> DOPunchPosition(Engine::Transform& t, Engine::Vector3 punch,
                                                         float duration, int vibrato = 10,
                                                         float elasticity = 1, bool snapping = false);
    // The punch is added to the scale, not multiplied: a start of 1 with an offset of 0.2 gives
    // 1.2.
    static std::shared_ptr<VectorEffect> DOPunchScale(Engine::Transform& t, Engine::Vector3 punch,
                                                      float duration, int vibrato = 10, float elasticity = 1);
    // Duration comes before strength here, the reverse of the punches. Since vibrato counts jumps
    // per second, 10 over 2 seconds makes 20 steps.
    static std::shared_ptr<VectorEffect> DOShakePosition(Engine::Transform& t, float duration,
                                                         Engine::Vector3 strength, int vibrato = 10,
                                                         float randomness = 90, bool fadeOut = true);
    static std::shared_ptr<VectorEffect> DOShakeScale(Engine::Transform& t, float duration,
                                                      Engine::Vector3 strength, int vibrato = 10,
                                                      float randomness = 90, bool fadeOut = true);
};

}  // namespace Platform
