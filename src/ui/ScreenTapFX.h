// ScreenTapFX: a pooled tap effect where the finger touches and a slide effect that follows it.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/IScreenTap.h"

namespace KTOV_Lumen::Slot::ScreenTapFX
{

// At most maxExistTapFxCount tap effects live at once (none below 1): a tap while that many
// live reuses the oldest. Instances are made on demand under fxContainer and kept for the
// component's life, idle ones in a pool. Positions are fxContainer's local points of the touch,
// through fxRenderCamera. Without both templates the component logs an error and disables
// itself. Main thread only.
class ScreenTapFX : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("tapFx", &ScreenTapFX::tapFx)
            .Field("slideFx", &ScreenTapFX::slideFx)
            .Field("tapFxLifeTime", &ScreenTapFX::tapFxLifeTime)
            .Field("fxContainer", &ScreenTapFX::fxContainer)
            .Field("fxRenderCamera", &ScreenTapFX::fxRenderCamera)
            .Field("maxExistTapFxCount", &ScreenTapFX::maxExistTapFxCount);
    }

    // One tap effect instance and its remaining life.
    class TapFxWrap
    {
    public:
        TapFxWrap() = default;
        TapFxWrap(Engine::GameObject* tapFx, float existTime) : TapFx(tapFx), ExistDuration(existTime) {}
        void UpdateExistTime(float existTime) { ExistDuration = existTime; }
        bool IsDead() const { return ExistDuration <= 0; }

        Engine::Ref<Engine::GameObject> TapFx;
        float ExistDuration = 0;
    };

    ScreenTapFX();

    void ShowSlideFX(bool bShow);

    Engine::Ref<Engine::GameObject> tapFx;
    Engine::Ref<Engine::GameObject> slideFx;
    float tapFxLifeTime = 1;
    Engine::Ref<Engine::RectTransform> fxContainer;
    Engine::Ref<Engine::Camera> fxRenderCamera;
    int maxExistTapFxCount = 5;

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    void PlayTapFx(Engine::Vector2 screenPosition);
    TapFxWrap TakeInstance();
    void HideSlide();
    void Age(float deltaTime);
    // Sets the object's anchored position (its local position without a RectTransform).
    static void PlaceAt(Engine::GameObject* go, Engine::Vector2 local);
    bool ToLocal(Engine::Vector2 screenPosition, Engine::Vector2& local) const;

    std::deque<TapFxWrap> _tapFxPoolQueue;
    std::vector<TapFxWrap> _onUsedTapFxList;
    Engine::Ref<Engine::GameObject> _slideFx;
    bool _bOnTouch = false;
    int _tapFxInstanceCount = 0;
    std::unique_ptr<IScreenTap> _impl;
};

}  // namespace KTOV_Lumen::Slot::ScreenTapFX
