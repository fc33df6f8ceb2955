// SlotNeedle: the push and relax steps.
#include "kestrel/ui/SlotNeedle.h"

#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/object/Time.h"

void SlotNeedle::Awake()
{
    // A needle assigned before Awake is kept; otherwise the component turns its own object.
    if (!needleTransform)
    {
        needleTransform = transform();
    }
}

void SlotNeedle::Update()
{
    Engine::Transform* needle = needleTransform.Get();
    if (needle == nullptr)
    {
        return;
    }
    const Engine::Vector3 angles = needle->eulerAngles();
    // An angle of 350 becomes -10, so relaxing to 0 takes the short way.
    const float a = angles.z > 180 ? angles.z - 360 : angles.z;
    const float dt = Engine::Time::deltaTime();
    float b = 0;
    if (rotateNeedle)
    {
        // From 0, with Speed 1, the default factors and a 0.02 s frame, this moves 0.36 of the way
        // to 30, giving 10.8.
        b = Engine::Mathf::Lerp(a, a + Speed * rotateMultiply, dt * rotateFactor);
        if (b > 180)
        {
            b = Engine::Mathf::Clamp(b, 360 - maxAngle, 360.0f);
        }
        else if (b < 180)
        {
            b = Engine::Mathf::Clamp(b, -maxAngle, maxAngle);
        }
    }
    else
    {
        // At the default factor a 0.02 s frame removes 4% of the angle: 50 becomes 48.
        b = Engine::Mathf::Lerp(a, 0, dt * gravityFactor);
    }
    needle->SetEulerAngles({angles.x, angles.y, b});
}

void SlotNeedle::OnTriggerEnter(Engine::Collider*)
{
    rotateNeedle = true;
}

void SlotNeedle::OnTriggerExit(Engine::Collider*)
{
    rotateNeedle = false;
}
