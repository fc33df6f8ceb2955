// ButtonAnimation: the scale and tint tweens of a press, a release and a click.
#include "kestrel/ui/ButtonAnimation.h"

#include "kestrel/platform/TweenShortcuts.h"

namespace
{

// Drives two separate effects from pointer events: a scale tween, and colour tweens that run only
// while Tinting() holds. Awake caches the button, its graphics and both scales, which the handlers
// then reuse, so it has to run first. A press sets pointerDown and shrinks the object, a release
// or an exit goes through Restore, and the button's own click event leads to ClickFlash.
const Engine::Color kWhite{1, 1, 1, 1};

}  // namespace

void ButtonAnimation::Awake()
{
    // The scale is captured before OnEnable writes selfScale back to the transform; with
    // useSelfScale off, the scene's selfScale is imposed instead.
    if (useSelfScale)
    {
        selfScale = transform()->localScale();
    }
    // Derived once: selfScale (1, 1, 1) with scaleOffect 0.9 gives (0.9, 0.9, 0.9). Later changes
    // to either field do not reach it.
    scale = selfScale * scaleOffect;
    images.clear();
    for (Engine::Image* image : gameObject()->GetComponentsInChildren<Engine::Image>(true))
    {
        images.emplace_back(image);
    }
    selectButton = gameObject()->GetComponent<Engine::Button>();
    if (!selectButton)
    {
        return;
    }
    // The button may outlive this component: the listener holds it weakly.
    Engine::Ref<ButtonAnimation> self(this);
    selectButton->onClick().AddListener(VEX::Kestrel::Core::Delegate<void()>::FromCallable(
        [self]
        {
            if (self)
            {
                self->ClickFlash();
            }
        }));
    // A sprite-swap button keeps its transition even with the tint off. On the early return no
    // texts are collected, and Tinting() stays false for as long as the transition is None.
    if (selectButton->transition() != Engine::Selectable::Transition::SpriteSwap && !colorTineEnable)
    {
        selectButton->SetTransition(Engine::Selectable::Transition::None);
        return;
    }
    texts.clear();
    mTextOrginCor.clear();
    for (Engine::Text* text : gameObject()->GetComponentsInChildren<Engine::Text>(true))
    {
        texts.emplace_back(text);
        // Kept index for index with texts, because Restore finds a text's colour by its position.
        mTextOrginCor.push_back(text->color());
    }
}

void ButtonAnimation::OnEnable()
{
    transform()->SetLocalScale(selfScale);
    if (!Tinting())
    {
        return;
    }
    for (const auto& image : images)
    {
        if (image)
        {
            image->SetColor(kWhite);
        }
    }
    for (const auto& text : texts)
    {
        if (text)
        {
            text->SetColor(kWhite);
        }
    }
}

bool ButtonAnimation::Interactable() const
{
    return selectButton && selectButton->IsInteractable();
}

// Evaluated at each event rather than cached, so a transition changed at run time counts from the
// next one.
bool ButtonAnimation::Tinting() const
{
    return colorTineEnable && selectButton &&
           selectButton->transition() == Engine::Selectable::Transition::ColorTint;
}

void ButtonAnimation::ScaleTo(Engine::Vector3 target)
{
    // One scale tween at a time: a release during the press tween takes over from it.
    if (m_ScaleTween && m_ScaleTween->IsActive())
    {
        m_ScaleTween->Kill();
    }
    m_ScaleTween = Platform::TweenShortcuts::DOScale(*transform(), target, scaleDuration);
    m_ScaleTween->SetEase(scaleEase);
}

void ButtonAnimation::OnPointerDown(Engine::PointerEventData&)
{
    if (!Interactable())
    {
        return;
    }
    // Remembered so that a release or an exit without an accepted press does nothing.
    pointerDown = true;
    if (Tinting())
    {
        const Engine::ColorBlock colors = selectButton->colors();
        for (const auto& image : images)
        {
            if (image)
            {
                Platform::TweenShortcuts::DOColor(*image, colors.pressedColor, colors.fadeDuration);
            }
        }
        for (const auto& text : texts)
        {
            if (text)
            {
                Platform::TweenShortcuts::DOColor(*text, colors.pressedColor, colors.fadeDuration);
            }
        }
    }
    ScaleTo(scale);
}

void ButtonAnimation::Restore()
{
    if (Tinting())
    {
        const float fade = selectButton->colors().fadeDuration;
        for (const auto& image : images)
        {
            if (image)
            {
                Platform::TweenShortcuts::DOColor(*image, kWhite, fade);
            }
        }
        for (size_t i = 0; i < texts.size(); ++i)
        {
            if (texts[i] && i < mTextOrginCor.size())
            {
                Platform::TweenShortcuts::DOColor(*texts[i], mTextOrginCor[i], fade);
            }
        }
    }
    ScaleTo(selfScale);
}

void ButtonAnimation::OnPointerUp(Engine::PointerEventData&)
{
    if (!Interactable() || !pointerDown)
    {
        return;
    }
    pointerDown = false;
    Restore();
}

// Unlike a release, an exit does not ask Interactable(), so a button made non-interactable during
// the press still grows back when the pointer leaves.
void ButtonAnimation::OnPointerExit(Engine::PointerEventData&)
{
    if (pointerDown)
    {
        Restore();
    }
}

void ButtonAnimation::ClickFlash()
{
    if (!Tinting())
    {
        return;
    }
    const Engine::ColorBlock colors = selectButton->colors();
    // The tweens outlive this call, so the completion callback copies fade instead of referring to
    // the local colors, and holds the graphic by Ref because it may be destroyed before the first
    // fade ends.
    auto flash = [&](Engine::Graphic& graphic)
    {
        Engine::Ref<Engine::Graphic> target(&graphic);
        const float fade = colors.fadeDuration;
        Platform::TweenShortcuts::DOColor(graphic, colors.pressedColor, fade)
            ->OnComplete(
                [target, fade]
                {
                    if (target)
                    {
                        Platform::TweenShortcuts::DOColor(*target, kWhite, fade);
                    }
                });
    };
    for (const auto& image : images)
    {
        if (image)
        {
            flash(*image);
        }
    }
    for (const auto& text : texts)
    {
        if (text)
        {
            flash(*text);
        }
    }
}
