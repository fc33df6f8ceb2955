// Rotate, Autorotate: spinners: one turns its object about the vertical axis at 100 degrees a
// second, the other by a set speed per axis.
#pragma once

#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"

// Starts from the object's world Euler angles; each frame adds frame time x 100 to y.
class Rotate : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
    }

    static constexpr float kDegreesPerSecond = 100;

    Engine::Vector3 angle;

protected:
    void Start() override;
    void Update() override;
};

// Each frame multiplies the rotation (local with localSpace, else world) on the right by the
// rotation of rotationSpeed x frame time, in degrees.
class Autorotate : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("rotationSpeed", &Autorotate::rotationSpeed).Field("localSpace", &Autorotate::localSpace);
    }

    Engine::Vector3 rotationSpeed;
    bool localSpace = false;

    Engine::Transform* Trans() const { return m_Trans; }

protected:
    void Awake() override { m_Trans = transform(); }
    void Update() override;

private:
    Engine::Transform* m_Trans = nullptr;
};
