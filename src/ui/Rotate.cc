// Rotate, Autorotate: the per-frame turns.
#include "kestrel/ui/Rotate.h"

#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/object/Time.h"

// Turns objects each frame in proportion to delta time. Rotate reads its angles once at start and
// then writes its own copy, overwriting turns made elsewhere; Autorotate builds on the current
// rotation.
void Rotate::Start()
{
    angle = transform()->eulerAngles();
}

void Rotate::Update()
{
    angle.y += Engine::Time::deltaTime() * kDegreesPerSecond;
    transform()->SetEulerAngles(angle);
}

void Autorotate::Update()
{
    const Engine::Quaternion step = Engine::Quaternion::Euler(rotationSpeed * Engine::Time::deltaTime());
    if (localSpace)
    {
        m_Trans->SetLocalRotation(m_Trans->localRotation() * step);
    }
    else
    {
        m_Trans->SetRotation(m_Trans->rotation() * step);
    }
}
