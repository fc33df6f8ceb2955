// ChestRig: a treasure chest set in front of the main camera, and taps in screen pixels.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/device/Touch.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Player.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/ui/TreasureChestClick.h"

namespace UiTesting
{

// The chests stand in a row on z = 0, two units apart, in child order; the camera looks at them
// from z = -10.
struct ChestRig
{
    Engine::Camera* camera = nullptr;
    Engine::GameObject* set = nullptr;
    TreasureChestClick* click = nullptr;

    explicit ChestRig(const std::vector<std::string>& names)
    {
        Engine::GameObject* eye = Engine::GameObject::Create("Main Camera");
        eye->SetTag("MainCamera");
        eye->transform()->SetPosition({0, 0, -10});
        camera = eye->AddComponent<Engine::Camera>();
        set = Engine::GameObject::Create("Chests");
        for (size_t i = 0; i < names.size(); ++i)
        {
            Engine::GameObject* chest = Engine::GameObject::Create(names[i]);
            chest->transform()->SetParent(set->transform(), false);
            chest->transform()->SetLocalPosition({2.0f * static_cast<float>(i), 0, 0});
            chest->AddComponent<Engine::BoxCollider>();
        }
        click = set->AddComponent<TreasureChestClick>();
    }

    Engine::BoxCollider* ColliderAt(int index) const
    {
        return set->transform()->GetChild(index)->gameObject()->GetComponent<Engine::BoxCollider>();
    }

    // Where the chest of that child index shows on the screen.
    Engine::Vector2 ScreenPointOf(int index) const
    {
        const Engine::Vector3 p = camera->WorldToScreenPoint(set->transform()->GetChild(index)->position());
        return {p.x, p.y};
    }

    // A finger down in one frame and up in the next.
    static void Tap(Engine::Player& player, Engine::Vector2 at)
    {
        player.AddTouches({Engine::Touch{0, at, {}, Engine::TouchPhase::Began, 1}});
        player.Tick(0.02f);
        player.AddTouches({Engine::Touch{0, at, {}, Engine::TouchPhase::Ended, 1}});
        player.Tick(0.02f);
    }
};

}  // namespace UiTesting
