// MouseEvents: one pressed collider at a time, held weakly.
#include "kestrel/engine/physics/MouseEvents.h"

#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

namespace
{

// The function-local static is built on first use, so the callback registered below never meets an
// unbuilt reference.
Ref<Collider>& Pressed()
{
    static Ref<Collider> s_Pressed;
    return s_Pressed;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { Pressed() = nullptr; });

// `hook` is only the label handed to Guard, while `fn` is what runs, so callers must pass a
// matching pair. Calling through the member pointer is still virtual and reaches the override.
void Tell(Collider& collider, const char* hook, void (IMouseHandler::*fn)())
{
    // A hook may destroy the others: hold them weakly.
    std::vector<Ref<ScriptBehaviour>> behaviours;
    for (ScriptBehaviour* behaviour : collider.gameObject()->GetComponents<ScriptBehaviour>())
    {
        if (dynamic_cast<IMouseHandler*>(behaviour) != nullptr)
        {
            behaviours.emplace_back(behaviour);
        }
    }
    for (const Ref<ScriptBehaviour>& ref : behaviours)
    {
        // The cast is done again on what the reference now holds: a behaviour destroyed by an
        // earlier hook gives null and is skipped.
        if (auto* handler = dynamic_cast<IMouseHandler*>(ref.Get()))
        {
            detail::World::Guard(ref.Get(), hook, [&] { (handler->*fn)(); });
        }
    }
}

}  // namespace

void MouseEvents::Press(Collider* collider)
{
    if (collider == nullptr || !collider->isActiveAndEnabled())
    {
        return;
    }
    Pressed() = collider;
    Tell(*collider, "OnMouseDown", &IMouseHandler::OnMouseDown);
}

void MouseEvents::Release(Collider* over)
{
    // The press is copied and cleared before any hook runs, so a Press made inside a hook is kept
    // for the next Release.
    Ref<Collider> pressed = Pressed();
    Pressed() = nullptr;
    if (!pressed)
    {
        return;
    }
    Tell(*pressed, "OnMouseUp", &IMouseHandler::OnMouseUp);
    // Tested again because OnMouseUp may have destroyed the collider.
    if (pressed && pressed.Get() == over)
    {
        Tell(*pressed, "OnMouseUpAsButton", &IMouseHandler::OnMouseUpAsButton);
    }
}

}  // namespace Engine
