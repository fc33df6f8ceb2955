// ButtonSprite: a button made of a world-space sprite with a collider: press look, release, and on
// a click a message to the Lua view.
#pragma once

#include <string>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/physics/MouseEvents.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/SpriteRenderer.h"

// Driven by the pointer's presses on the object's collider. A press or a click does nothing
// without an event system, while disabled, or when a UI object lies under the pointer (the UI
// above the sprite takes it). The label is "name" to Lua; in C++ it is buttonName, as the
// object's own name keeps name(). Main thread only.
class ButtonSprite : public Engine::ScriptBehaviour, public Engine::IMouseHandler
{
public:
    enum class BTN_TYPE
    {
        // The press tints the sprite grey.
        DEFAULT = 0,
        // The press shows clickedSprite.
        NORMAL = 1,
    };

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("name", &ButtonSprite::buttonName)
            .Field("btnType", &ButtonSprite::btnType)
            .Field("clickedSprite", &ButtonSprite::clickedSprite)
            .Field("messagerKey", &ButtonSprite::messagerKey)
            .Field("messagerParam", &ButtonSprite::messagerParam)
            .Method("SetEnabe", &ButtonSprite::SetEnabe)
            .Static("GetFirstPickSceneObject", &ButtonSprite::GetFirstPickSceneObject);
    }

    static constexpr float kPressedScale = 0.9f;

    std::string buttonName = "ButtonSprite";
    BTN_TYPE btnType = BTN_TYPE::DEFAULT;
    Engine::Ref<Engine::Sprite> defauleSprite;
    Engine::Ref<Engine::Sprite> clickedSprite;
    std::string messagerKey;
    std::string messagerParam;
    Engine::Ref<Engine::SpriteRenderer> render;
    Engine::Vector3 localScale{1, 1, 1};

    void SetEnabe(bool enable) { SetEnabled(enable); }
    // The first object the current event system's UI ray cast hits at that point, or null.
    static Engine::GameObject* GetFirstPickSceneObject(Engine::Vector2 screenPosition);

    void OnMouseDown() override;
    void OnMouseUp() override;
    void OnMouseUpAsButton() override;

protected:
    void Start() override;

private:
    // The guards of a press and a click.
    bool TakesPointer() const;
    void ShowRest();
};
