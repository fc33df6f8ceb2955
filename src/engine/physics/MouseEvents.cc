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

Ref<Collider>& Pressed()
{
    static Ref<Collider> s_Pressed;
    return s_Pressed;
}

[[maybe_unused]] const bool s_Joined = GlobalState::Join([] { Pressed() = nullptr; });

}  // namespace

struct MouseEventsDelivery
{
    enum class Hook
    {
        Down,
        Up,
        UpAsButton,
    };

    static void Tell(Collider& collider, Hook hook)
    {
        const char* names[] = {"OnMouseDown", "OnMouseUp", "OnMouseUpAsButton"};
        // A hook may destroy the others: hold them weakly.
        std::vector<Ref<ScriptBehaviour>> behaviours;
        for (ScriptBehaviour* behaviour : collider.gameObject()->GetComponents<ScriptBehaviour>())
        {
            behaviours.emplace_back(behaviour);
        }
        for (const Ref<ScriptBehaviour>& ref : behaviours)
        {
            ScriptBehaviour* b = ref.Get();
            if (b != nullptr && b->m_Awoken)
            {
                detail::World::Guard(b, names[static_cast<int>(hook)], [&] { Call(*b, hook); });
            }
        }
    }

    static void Call(ScriptBehaviour& b, Hook hook)
    {
        switch (hook)
        {
            case Hook::Down:
                b.OnMouseDown();
                break;
            case Hook::Up:
                b.OnMouseUp();
                break;
            case Hook::UpAsButton:
                b.OnMouseUpAsButton();
                break;
        }
    }
};

void MouseEvents::Press(Collider* collider)
{
    if (collider == nullptr || !collider->isActiveAndEnabled())
    {
        return;
    }
    Pressed() = collider;
    MouseEventsDelivery::Tell(*collider, MouseEventsDelivery::Hook::Down);
}

void MouseEvents::Release(Collider* over)
{
    Ref<Collider> pressed = Pressed();
    Pressed() = nullptr;
    if (!pressed)
    {
        return;
    }
    MouseEventsDelivery::Tell(*pressed, MouseEventsDelivery::Hook::Up);
    if (pressed && pressed.Get() == over)
    {
        MouseEventsDelivery::Tell(*pressed, MouseEventsDelivery::Hook::UpAsButton);
    }
}

}  // namespace Engine
