// ButtonSprite: the press look and the click's message.
#include "kestrel/ui/ButtonSprite.h"

#include <vector>

#include "kestrel/engine/device/Input.h"
#include "kestrel/engine/ui/EventSystem.h"
#include "kestrel/shell/CarSceneMessages.h"

namespace
{

// Swaps a sprite's look on press and puts it back on release, using the rest sprite and scale that
// Start records. A press and a click pass through TakesPointer, while a release asks only for
// enabled(), so the press look is undone even if UI has since appeared under the pointer.
const Engine::Color kPressedTint{0.5f, 0.5f, 0.5f, 1};
const Engine::Color kRestTint{1, 1, 1, 1};

}  // namespace

void ButtonSprite::Start()
{
    render = gameObject()->GetComponent<Engine::SpriteRenderer>();
    defauleSprite = render ? render->sprite() : nullptr;
    localScale = transform()->localScale();
}

Engine::GameObject* ButtonSprite::GetFirstPickSceneObject(Engine::Vector2 screenPosition)
{
    Engine::EventSystem* system = Engine::EventSystem::current();
    if (system == nullptr)
    {
        return nullptr;
    }
    Engine::PointerEventData eventData;
    eventData.position = screenPosition;
    std::vector<Engine::RaycastResult> results;
    system->RaycastAll(eventData, results);
    return results.empty() ? nullptr : results.front().gameObject.Get();
}

// The event system is tested separately because GetFirstPickSceneObject returns null both without
// one and when no UI is hit.
bool ButtonSprite::TakesPointer() const
{
    return Engine::EventSystem::current() != nullptr &&
           GetFirstPickSceneObject(Engine::Input::mousePosition()) == nullptr && enabled();
}

void ButtonSprite::ShowRest()
{
    if (render)
    {
        if (btnType == BTN_TYPE::NORMAL)
        {
            render->SetSprite(defauleSprite.Get());
        }
        else
        {
            render->SetColor(kRestTint);
        }
    }
    transform()->SetLocalScale(localScale);
}

void ButtonSprite::OnMouseDown()
{
    if (!TakesPointer())
    {
        return;
    }
    if (render)
    {
        if (btnType == BTN_TYPE::NORMAL)
        {
            render->SetSprite(clickedSprite.Get());
        }
        else
        {
            render->SetColor(kPressedTint);
        }
    }
    // Computed from the recorded scale, so repeated presses do not compound: a recorded 2 gives
    // 1.8 each time.
    transform()->SetLocalScale(localScale * kPressedScale);
}

void ButtonSprite::OnMouseUp()
{
    if (enabled())
    {
        ShowRest();
    }
}

void ButtonSprite::OnMouseUpAsButton()
{
    if (!TakesPointer())
    {
        return;
    }
    ShowRest();
    // An empty key means the button has only its press look and sends nothing.
    if (!messagerKey.empty())
    {
        CarSceneMessages::SendMessageToLuaView(messagerKey, messagerParam);
    }
}
