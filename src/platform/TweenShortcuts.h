// TweenShortcuts: the tweening package's ready-made tweens of engine properties; each is
// targeted at the object it changes, so it ends quietly once that object is destroyed.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "platform/PathTween.h"
#include "platform/Sequence.h"
#include "platform/Tweener.h"
#include "platform/VectorEffect.h"

namespace Platform
{

// Each takes its target by reference: the caller has checked that it exists.
class TweenShortcuts
{
public:
    TweenShortcuts() = delete;

    static std::shared_ptr<Tweener<Engine::Vector3>> DOMove(Engine::Transform& t, Engine::Vector3 end,
                                                            float duration, bool snapping = false);
    static std::shared_ptr<Tweener<Engine::Vector3>> DOLocalMove(Engine::Transform& t, Engine::Vector3 end,
                                                                 float duration, bool snapping = false);
    static std::shared_ptr<Tweener<Engine::Vector3>> DOScale(Engine::Transform& t, Engine::Vector3 end,
                                                             float duration);
    static std::shared_ptr<Tweener<Engine::Quaternion>> DORotateQuaternion(Engine::Transform& t,
                                                                           Engine::Quaternion end,
                                                                           float duration);
    static std::shared_ptr<Tweener<Engine::Vector2>> DOSizeDelta(Engine::RectTransform& rt,
                                                                 Engine::Vector2 end, float duration,
                                                                 bool snapping = false);
    static std::shared_ptr<Tweener<Engine::Vector2>> DOAnchorPos(Engine::RectTransform& rt,
                                                                 Engine::Vector2 end, float duration,
                                                                 bool snapping = false);
    static std::shared_ptr<Tweener<Engine::Color>> DOColor(Engine::Graphic& g, Engine::Color end,
                                                           float duration);
    static std::shared_ptr<Tweener<float>> DOFade(Engine::Graphic& g, float end, float duration);
    static std::shared_ptr<Tweener<float>> DOFade(Engine::CanvasGroup& g, float end, float duration);
    static std::shared_ptr<Tweener<float>> DOFillAmount(Engine::Image& image, float end, float duration);
    // The world position through the waypoints (see PathTween).
    static std::shared_ptr<PathTween> DOPath(Engine::Transform& t, std::vector<Engine::Vector3> waypoints,
                                             float duration, PathMode mode, int resolution);
    static std::shared_ptr<VectorEffect> DOPunchPosition(Engine::Transform& t, Engine::Vector3 punch,
                                                         float duration, int vibrato = 10,
                                                         float elasticity = 1, bool snapping = false);
    static std::shared_ptr<VectorEffect> DOPunchScale(Engine::Transform& t, Engine::Vector3 punch,
                                                      float duration, int vibrato = 10, float elasticity = 1);
    static std::shared_ptr<VectorEffect> DOShakePosition(Engine::Transform& t, float duration,
                                                         Engine::Vector3 strength, int vibrato = 10,
                                                         float randomness = 90, bool fadeOut = true);
    static std::shared_ptr<VectorEffect> DOShakeScale(Engine::Transform& t, float duration,
                                                      Engine::Vector3 strength, int vibrato = 10,
                                                      float randomness = 90, bool fadeOut = true);
};

}  // namespace Platform
