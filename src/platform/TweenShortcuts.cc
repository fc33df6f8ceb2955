// TweenShortcuts: getters and setters over the engine properties, targeted at their objects.
#include "kestrel/platform/TweenShortcuts.h"

namespace Platform
{

namespace
{

// Builds ready-made tweens over engine properties. Each shortcut pairs a getter and a setter for
// one property, passes them to a tween factory with the values and duration, and sends the result
// through Targeted. That last step matters because the lambdas hold a plain pointer:
// Tween::Advance checks for a destroyed target before it applies anything, so the setter is not
// called on a dead object. It also lets TweenManager::Kill find the tween by its object.
template <class T, class Tw>
std::shared_ptr<Tw> Targeted(std::shared_ptr<Tw> tween, Engine::Object& target)
{
    // SetTarget returns the base handle, so its result is dropped and the original pointer is
    // returned, which keeps the specific tween type for the caller.
    tween->SetTarget(&target);
    return tween;
}

}  // namespace

std::shared_ptr<Tweener<Engine::Vector3>> TweenShortcuts::DOMove(Engine::Transform& t, Engine::Vector3 end,
                                                                 float duration, bool snapping)
{
    // The lambdas outlive this call and copy this address. They do not keep the transform alive.
    Engine::Transform* p = &t;
    auto tween = Tweener<Engine::Vector3>::To(
        [p] { return p->position(); }, [p](const Engine::Vector3& v) { p->SetPosition(v); }, end, duration);
    // Set before the tween is handed out, so it is in place before the caller can use the tween.
    tween->SetSnapping(snapping);
    return Targeted<Engine::Vector3>(tween, t);
}

std::shared_ptr<Tweener<Engine::Vector3>> TweenShortcuts::DOLocalMove(Engine::Transform& t,
                                                                      Engine::Vector3 end, float duration,
                                                                      bool snapping)
{
    Engine::Transform* p = &t;
    // Reads and writes the local position, so the end value is given in the parent's space, unlike
    // DOMove's.
    auto tween = Tweener<Engine::Vector3>::To([p] { return p->localPosition(); },
                                              [p](const Engine::Vector3& v) { p->SetLocalPosition(v); }, end,
                                              duration);
    tween->SetSnapping(snapping);
    return Targeted<Engine::Vector3>(tween, t);
}

std::shared_ptr<Tweener<Engine::Vector3>> TweenShortcuts::DOScale(Engine::Transform& t, Engine::Vector3 end,
                                                                  float duration)
{
    Engine::Transform* p = &t;
    // Scale has only a local form here, and the setter replaces all three axes. Two scale tweens
    // on one transform would overwrite each other, the later one in the tick winning.
    return Targeted<Engine::Vector3>(
        Tweener<Engine::Vector3>::To([p] { return p->localScale(); },
                                     [p](const Engine::Vector3& v) { p->SetLocalScale(v); }, end, duration),
        t);
}

std::shared_ptr<Tweener<Engine::Quaternion>> TweenShortcuts::DORotateQuaternion(Engine::Transform& t,
                                                                                Engine::Quaternion end,
                                                                                float duration)
{
    Engine::Transform* p = &t;
    // The end is a quaternion from start to finish; no angles are converted here. The setter
    // writes the world rotation.
    return Targeted<Engine::Quaternion>(
        Tweener<Engine::Quaternion>::To([p] { return p->rotation(); },
                                        [p](const Engine::Quaternion& q) { p->SetRotation(q); }, end,
                                        duration),
        t);
}

std::shared_ptr<Tweener<Engine::Vector2>> TweenShortcuts::DOSizeDelta(Engine::RectTransform& rt,
                                                                      Engine::Vector2 end, float duration,
                                                                      bool snapping)
{
    Engine::RectTransform* p = &rt;
    // Tweens the size only. The target is the same RectTransform that DOAnchorPos uses, so killing
    // by that object stops both kinds.
    auto tween = Tweener<Engine::Vector2>::To(
        [p] { return p->sizeDelta(); }, [p](const Engine::Vector2& v) { p->SetSizeDelta(v); }, end, duration);
    tween->SetSnapping(snapping);
    return Targeted<Engine::Vector2>(tween, rt);
}

std::shared_ptr<Tweener<Engine::Vector2>> TweenShortcuts::DOAnchorPos(Engine::RectTransform& rt,
                                                                      Engine::Vector2 end, float duration,
                                                                      bool snapping)
{
    Engine::RectTransform* p = &rt;
    // Works on the anchored position in two dimensions, so the setter is given no depth value.
    auto tween = Tweener<Engine::Vector2>::To([p] { return p->anchoredPosition(); },
                                              [p](const Engine::Vector2& v) { p->SetAnchoredPosition(v); },
                                              end, duration);
    tween->SetSnapping(snapping);
    return Targeted<Engine::Vector2>(tween, rt);
}

std::shared_ptr<Tweener<Engine::Color>> TweenShortcuts::DOColor(Engine::Graphic& g, Engine::Color end,
                                                                float duration)
{
    Engine::Graphic* p = &g;
    // Tweens all four channels, alpha included, so it competes with a DOFade running on the same
    // graphic. The target is the graphic itself: killing by its transform does not find this
    // tween, since Kill compares object pointers.
    return Targeted<Engine::Color>(
        Tweener<Engine::Color>::To([p] { return p->color(); },
                                   [p](const Engine::Color& c) { p->SetColor(c); }, end, duration),
        g);
}

std::shared_ptr<Tweener<float>> TweenShortcuts::DOFade(Engine::Graphic& g, float end, float duration)
{
    Engine::Graphic* p = &g;
    return Targeted<float>(Tweener<float>::To([p] { return p->color().a; },
                                              [p](const float& a)
                                              {
                                                  // Reads the colour afresh at each step and replaces
                                                  // only alpha, so changes made to the other channels
                                                  // meanwhile survive. Red (1, 0, 0, 1) at a faded
                                                  // value of 0.5 is written as (1, 0, 0, 0.5).
                                                  Engine::Color c = p->color();
                                                  c.a = a;
                                                  p->SetColor(c);
                                              },
                                              end, duration),
                           g);
}

std::shared_ptr<Tweener<float>> TweenShortcuts::DOFade(Engine::CanvasGroup& g, float end, float duration)
{
    Engine::CanvasGroup* p = &g;
    // A canvas group has alpha as a property of its own, so it is written directly, without the
    // read and write back that a graphic needs.
    return Targeted<float>(Tweener<float>::To([p] { return p->alpha(); },
                                              [p](const float& a) { p->SetAlpha(a); }, end, duration),
                           g);
}

std::shared_ptr<Tweener<float>> TweenShortcuts::DOFillAmount(Engine::Image& image, float end, float duration)
{
    Engine::Image* p = &image;
    // The end is a fill amount, not a change to it: with an end of 1, an image at 0.25 has 0.75
    // left to go.
    return Targeted<float>(Tweener<float>::To([p] { return p->fillAmount(); },
                                              [p](const float& f) { p->SetFillAmount(f); }, end, duration),
                           image);
}

std::shared_ptr<PathTween> TweenShortcuts::DOPath(Engine::Transform& t,
                                                  std::vector<Engine::Vector3> waypoints, float duration,
                                                  PathMode mode, int resolution)
{
    Engine::Transform* p = &t;
    // The waypoints are this function's own copy and are moved into the tween, so the caller's
    // list is not tied to it. They are matched with the world position, as in DOMove. The helper
    // deduces PathTween from the argument, so the caller gets that type back.
    return Targeted<Engine::Vector3>(
        PathTween::To([p] { return p->position(); }, [p](const Engine::Vector3& v) { p->SetPosition(v); },
                      std::move(waypoints), duration, mode, resolution),
        t);
}

std::shared_ptr<VectorEffect> TweenShortcuts::DOPunchPosition(Engine::Transform& t, Engine::Vector3 punch,
                                                              float duration, int vibrato, float elasticity,
                                                              bool snapping)
{
    Engine::Transform* p = &t;
    // There is no end value: punch is handed over as the strength of the effect, and the getter
    // lets the effect read the position it works from. The result is held in a local so that
    // snapping can be set on it.
    auto effect = VectorEffect::Punch([p] { return p->position(); },
                                      [p](const Engine::Vector3& v) { p->SetPosition(v); }, punch, duration,
                                      vibrato, elasticity);
    effect->SetSnapping(snapping);
    return Targeted<Engine::Vector3>(effect, t);
}

std::shared_ptr<VectorEffect> TweenShortcuts::DOPunchScale(Engine::Transform& t, Engine::Vector3 punch,
                                                           float duration, int vibrato, float elasticity)
{
    Engine::Transform* p = &t;
    // The same effect as DOPunchPosition on the local scale, with no snapping option.
    return Targeted<Engine::Vector3>(
        VectorEffect::Punch([p] { return p->localScale(); },
                            [p](const Engine::Vector3& v) { p->SetLocalScale(v); }, punch, duration, vibrato,
                            elasticity),
        t);
}

std::shared_ptr<VectorEffect> TweenShortcuts::DOShakePosition(Engine::Transform& t, float duration,
                                                              Engine::Vector3 strength, int vibrato,
                                                              float randomness, bool fadeOut)
{
    Engine::Transform* p = &t;
    // The factory takes strength before duration, the reverse of this function's own parameters,
    // so keep the order when editing the call.
    return Targeted<Engine::Vector3>(VectorEffect::Shake([p] { return p->position(); },
                                                         [p](const Engine::Vector3& v) { p->SetPosition(v); },
                                                         strength, duration, vibrato, randomness, fadeOut),
                                     t);
}

std::shared_ptr<VectorEffect> TweenShortcuts::DOShakeScale(Engine::Transform& t, float duration,
                                                           Engine::Vector3 strength, int vibrato,
                                                           float randomness, bool fadeOut)
{
    Engine::Transform* p = &t;
    // The arguments are swapped as in DOShakePosition. Both accessors must name the same property:
    // reading one and writing another would base the shake on the wrong value.
    return Targeted<Engine::Vector3>(
        VectorEffect::Shake([p] { return p->localScale(); },
                            [p](const Engine::Vector3& v) { p->SetLocalScale(v); }, strength, duration,
                            vibrato, randomness, fadeOut),
        t);
}

}  // namespace Platform
