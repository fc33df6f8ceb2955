// ButtonAnimation: press feedback for a UI button: shrinks while pressed, optionally tints the
// images and texts under it, and flashes the tint on a click.
#pragma once

#include <memory>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/EventHandlers.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/platform/Tween.h"

// Placed beside a Button. The pressed colour and fade duration are the button's own colour
// settings; tinting runs only while the button is in colour-tint mode with colorTineEnable. A
// button that tints with the tint off gets transition none, so it does not tint itself either.
// Main thread only.
class ButtonAnimation : public Engine::ScriptBehaviour,
                        public Engine::IPointerDownHandler,
                        public Engine::IPointerUpHandler,
                        public Engine::IPointerExitHandler
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("selfScale", &ButtonAnimation::selfScale)
            .Field("useSelfScale", &ButtonAnimation::useSelfScale)
            .Field("scaleOffect", &ButtonAnimation::scaleOffect)
            .Field("scaleEase", &ButtonAnimation::scaleEase)
            .Field("scaleDuration", &ButtonAnimation::scaleDuration)
            .Field("colorTineEnable", &ButtonAnimation::colorTineEnable);
    }

    std::vector<Engine::Ref<Engine::Image>> images;
    std::vector<Engine::Ref<Engine::Text>> texts;
    Engine::Ref<Engine::Button> selectButton;
    Engine::Vector3 selfScale{1, 1, 1};
    bool useSelfScale = false;
    Engine::Vector3 scale{1, 1, 1};
    float scaleOffect = 0.9f;
    Platform::Ease scaleEase = Platform::Ease::Linear;
    float scaleDuration = 0.1f;
    bool pointerDown = false;
    bool colorTineEnable = false;
    std::vector<Engine::Color> mTextOrginCor;

    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;
    void OnPointerExit(Engine::PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool Interactable() const;
    bool Tinting() const;
    void ScaleTo(Engine::Vector3 target);
    // Images to white, texts to their remembered colours.
    void Restore();
    void ClickFlash();

    std::shared_ptr<Platform::Tween> m_ScaleTween;
};
