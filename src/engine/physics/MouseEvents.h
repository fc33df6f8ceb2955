// MouseEvents: presses and releases of the pointer on colliders, as the host or a test reports
// them, told to the behaviours of the pressed object.
#pragma once

#include "kestrel/engine/physics/Collider.h"

namespace Engine
{

// The engine's mouse messages, taken by the behaviours that implement this.
class IMouseHandler
{
public:
    virtual ~IMouseHandler() = default;
    // A press on the object's collider.
    virtual void OnMouseDown() {}
    // The release of that press, wherever it ends.
    virtual void OnMouseUp() {}
    // A release over the same collider.
    virtual void OnMouseUpAsButton() {}
};

// Stands for the engine's mouse messages on colliders; finding the collider under the pointer is
// the reporter's part. Press tells OnMouseDown to the behaviours of the collider's object that
// take mouse messages (disabled ones too, as the engine does) and remembers the collider;
// Release tells that object OnMouseUp and then, when released over the same collider,
// OnMouseUpAsButton. A release without a press, or after the pressed collider was destroyed,
// tells nothing. What a hook throws is logged as an exception entry. Main thread only.
class MouseEvents
{
public:
    MouseEvents() = delete;

    // Nothing for a missing, disabled or inactive collider.
    static void Press(Collider* collider);
    // `over`: the collider under the pointer at the release, or null.
    static void Release(Collider* over);
};

}  // namespace Engine
