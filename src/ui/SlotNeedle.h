// SlotNeedle: the needle of a prize wheel, pushed by the wheel's pegs and relaxing back to rest.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"

// Each frame the needle's world z angle (taken into -180..180) moves toward a target: while a
// peg is in its trigger, toward itself plus Speed × rotateMultiply at the rate rotateFactor and
// held within ±maxAngle; otherwise back toward 0 at the rate gravityFactor. Main thread only.
class SlotNeedle : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("maxAngle", &SlotNeedle::maxAngle)
            .Field("rotateMultiply", &SlotNeedle::rotateMultiply)
            .Field("rotateFactor", &SlotNeedle::rotateFactor)
            .Field("gravityFactor", &SlotNeedle::gravityFactor)
            .Method("SetWheelSpeed", &SlotNeedle::SetWheelSpeed)
            .Method("SetIsRotateNeedle", &SlotNeedle::SetIsRotateNeedle);
    }

    SlotNeedle() = default;

    void SetWheelSpeed(float speed) { Speed = speed; }
    void SetIsRotateNeedle(bool isRotate) { rotateNeedle = isRotate; }

    Engine::Ref<Engine::Transform> needleTransform;
    bool rotateNeedle = false;
    float maxAngle = 55;
    float rotateMultiply = 30;
    float rotateFactor = 18;
    float gravityFactor = 2;
    float Speed = 0;

protected:
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
};
