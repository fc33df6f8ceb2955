// UiRig: small builders for UI tests: an overlay canvas at screen size, rect objects placed in
// screen pixels, an event system, pointer events, and a window animator with its states.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/AnimationClip.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/EventHandlers.h"
#include "kestrel/engine/ui/EventSystem.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/SlotWindowAnimator.h"

namespace UiTesting
{

// A root canvas (it follows the screen), at the origin so world units are screen pixels.
inline Engine::GameObject* MakeCanvas(const std::string& name = "Canvas")
{
    Engine::GameObject* go = Engine::GameObject::Create(name);
    go->AddComponent<Engine::RectTransform>();
    go->AddComponent<Engine::Canvas>();
    return go;
}

// A rect of the given size centred on (x, y) in screen pixels, under parent.
inline Engine::GameObject* MakeRect(const std::string& name, Engine::GameObject* parent, float x, float y,
                                    float width, float height)
{
    Engine::GameObject* go = Engine::GameObject::Create(name);
    auto* rect = go->AddComponent<Engine::RectTransform>();
    rect->SetParent(parent->transform(), false);
    rect->SetSizeDelta({width, height});
    rect->SetLocalPosition({x, y, 0});
    return go;
}

// A rect with an image that takes ray casts.
inline Engine::GameObject* MakeImage(const std::string& name, Engine::GameObject* parent, float x, float y,
                                     float width, float height)
{
    Engine::GameObject* go = MakeRect(name, parent, x, y, width, height);
    go->AddComponent<Engine::Image>();
    return go;
}

inline Engine::EventSystem* MakeEventSystem()
{
    return Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
}

inline Engine::PointerEventData PointerOn(Engine::GameObject* own, int pointerId, float x, float y)
{
    Engine::PointerEventData e;
    e.pointerId = pointerId;
    e.position = {x, y};
    e.pointerCurrentRaycast.gameObject = own;
    return e;
}

// Counts the pointer events an object receives.
class PointerProbe : public Engine::ScriptBehaviour,
                     public Engine::IPointerDownHandler,
                     public Engine::IPointerUpHandler,
                     public Engine::IPointerClickHandler
{
public:
    int downs = 0;
    int ups = 0;
    int clicks = 0;

    void OnPointerDown(Engine::PointerEventData&) override { ++downs; }
    void OnPointerUp(Engine::PointerEventData&) override { ++ups; }
    void OnPointerClick(Engine::PointerEventData&) override { ++clicks; }
};

// Runs a callback in the late update of each frame.
class LateProbe : public Engine::ScriptBehaviour
{
public:
    std::function<void()> late;

protected:
    void LateUpdate() override
    {
        if (late)
        {
            late();
        }
    }
};

// A window: an animator whose "OpenAnimation" (0.5 s) and "CloseAnimation" (0.25 s) states carry
// the markers and lead to "Idle" when they end, and the window animator over it.
struct WindowRig
{
    Engine::RuntimeAnimatorController controller;
    Engine::AnimationClip open{"OpenAnimation", 0.5f};
    Engine::AnimationClip close{"CloseAnimation", 0.25f};
    Engine::AnimationClip idle{"Idle", 1.0f};
    KTOV_Lumen::Slot::SlotWindowOpenStateMachineBehavior openMarker;
    KTOV_Lumen::Slot::SlotWindowCloseStateMachineBehavior closeMarker;
    Engine::GameObject* go = nullptr;
    Engine::Animator* animator = nullptr;
    KTOV_Lumen::Slot::SlotWindowAnimator* window = nullptr;
    int opened = 0;
    int closed = 0;

    WindowRig()
    {
        controller.AddClip(&open);
        controller.AddClip(&close);
        controller.AddClip(&idle);
        controller.AddBehaviour("OpenAnimation", &openMarker);
        controller.AddBehaviour("CloseAnimation", &closeMarker);
        controller.AddTransition({"OpenAnimation", "Idle", ""});
        controller.AddTransition({"CloseAnimation", "Idle", ""});
        go = Engine::GameObject::Create("Window");
        go->SetActive(false);
        animator = go->AddComponent<Engine::Animator>();
        animator->SetRuntimeAnimatorController(&controller);
        window = go->AddComponent<KTOV_Lumen::Slot::SlotWindowAnimator>();
        window->animator = animator;
        window->OnOpenAnimationCompleted = [this] { ++opened; };
        window->OnCloseAnimationCompleted = [this] { ++closed; };
        go->SetActive(true);
    }
};

}  // namespace UiTesting
