// ScreenTapFX: touch tracking, the tap effect pool and the slide effect.
#include "kestrel/ui/ScreenTapFX.h"

#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/Instantiator.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/ui/RectTransformUtility.h"
#include "kestrel/ui/ScreenTapMobile.h"

namespace KTOV_Lumen::Slot::ScreenTapFX
{

// Turns touch input into two effects: a short-lived tap effect where the finger lands and one
// slide effect that follows it. Awake builds the slide instance and the input source. Each Update
// then starts, moves or ends the touch according to _bOnTouch and ages the live taps. A tap
// instance moves from creation to the live list, then to the idle queue, and back to the live list
// on a later tap. The live list stays in tap order, so its front is the oldest.
ScreenTapFX::ScreenTapFX()
{
    _onUsedTapFxList.reserve(10);
}

void ScreenTapFX::Awake()
{
    if (!tapFx || !slideFx)
    {
        Engine::Debug::LogError("tapFx || slideFx is invalid !");
        SetEnabled(false);
        return;
    }
    // slideFx is the template and _slideFx the one instance made from it; an instance that already
    // exists is kept.
    if (!_slideFx)
    {
        _slideFx = Engine::Instantiator::Instantiate(*slideFx, fxContainer.Get());
    }
    _slideFx->SetActive(false);
    _impl = std::make_unique<ScreenTapMobile>();
    _bOnTouch = false;
}

void ScreenTapFX::Update()
{
    if (!_impl)
    {
        return;
    }
    Engine::Vector2 position;
    // _bOnTouch remembers the previous frame, so the tap effect plays once per touch and later
    // frames only move the slide.
    if (!_bOnTouch && _impl->IsOnTouch())
    {
        _bOnTouch = true;
        if (_impl->GetTouchPosition(position))
        {
            PlayTapFx(position);
        }
    }
    else if (!_impl->IsOnTouch())
    {
        HideSlide();
    }
    else if (_impl->GetTouchPosition(position) && _slideFx)
    {
        Engine::Vector2 local;
        if (ToLocal(position, local))
        {
            PlaceAt(_slideFx.Get(), local);
        }
    }
    // Runs after the tap, so a new effect loses this frame's time too: a life of 1 at a 0.02 step
    // is 0.98 when Update ends.
    Age(Engine::Time::deltaTime());
}

void ScreenTapFX::OnApplicationFocus(bool hasFocus)
{
    if (!hasFocus)
    {
        HideSlide();
    }
}

void ScreenTapFX::ShowSlideFX(bool bShow)
{
    if (_slideFx)
    {
        _slideFx->SetActive(bShow);
    }
}

void ScreenTapFX::HideSlide()
{
    if (_bOnTouch)
    {
        _bOnTouch = false;
        ShowSlideFX(false);
    }
}

bool ScreenTapFX::ToLocal(Engine::Vector2 screenPosition, Engine::Vector2& local) const
{
    return Engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(fxContainer.Get(), screenPosition,
                                                                            fxRenderCamera.Get(), local);
}

void ScreenTapFX::PlaceAt(Engine::GameObject* go, Engine::Vector2 local)
{
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(go->transform()))
    {
        rect->SetAnchoredPosition(local);
    }
    else
    {
        go->transform()->SetLocalPosition({local.x, local.y, 0});
    }
}

void ScreenTapFX::PlayTapFx(Engine::Vector2 screenPosition)
{
    Engine::Vector2 local;
    if (!ToLocal(screenPosition, local))
    {
        return;
    }
    // A limit below 1 turns off tap effects only; the slide effect still shows.
    if (maxExistTapFxCount >= 1)
    {
        TapFxWrap wrap = TakeInstance();
        if (Engine::GameObject* fx = wrap.TapFx.Get())
        {
            _onUsedTapFxList.push_back(wrap);
            PlaceAt(fx, local);
            fx->SetActive(true);
        }
    }
    if (_slideFx)
    {
        PlaceAt(_slideFx.Get(), local);
        _slideFx->SetActive(true);
    }
}

ScreenTapFX::TapFxWrap ScreenTapFX::TakeInstance()
{
    // With a limit of 5 and five live, the sixth tap takes the front entry, which PlayTapFx then
    // appends as the newest.
    if (static_cast<int>(_onUsedTapFxList.size()) >= maxExistTapFxCount && !_onUsedTapFxList.empty())
    {
        TapFxWrap oldest = _onUsedTapFxList.front();
        _onUsedTapFxList.erase(_onUsedTapFxList.begin());
        if (oldest.TapFx)
        {
            oldest.TapFx->SetActive(false);
        }
        oldest.UpdateExistTime(tapFxLifeTime);
        return oldest;
    }
    while (!_tapFxPoolQueue.empty())
    {
        TapFxWrap pooled = _tapFxPoolQueue.front();
        _tapFxPoolQueue.pop_front();
        if (pooled.TapFx)
        {
            pooled.UpdateExistTime(tapFxLifeTime);
            return pooled;
        }
    }
    if (!tapFx)
    {
        return {};
    }
    Engine::GameObject* made = Engine::Instantiator::Instantiate(*tapFx, fxContainer.Get());
    made->SetName("fx_" + std::to_string(++_tapFxInstanceCount));
    return {made, tapFxLifeTime};
}

void ScreenTapFX::Age(float deltaTime)
{
    // Walks backwards because erasing entry i shifts only later entries, which were already aged.
    for (size_t i = _onUsedTapFxList.size(); i-- > 0;)
    {
        TapFxWrap& wrap = _onUsedTapFxList[i];
        wrap.ExistDuration -= deltaTime;
        if (wrap.IsDead())
        {
            if (wrap.TapFx)
            {
                wrap.TapFx->SetActive(false);
            }
            // The copy into the pool must come before the erase, which invalidates wrap.
            _tapFxPoolQueue.push_back(wrap);
            _onUsedTapFxList.erase(_onUsedTapFxList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

}  // namespace KTOV_Lumen::Slot::ScreenTapFX
