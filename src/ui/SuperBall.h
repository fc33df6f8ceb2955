// RAVazu.SuperBall: a 2D physics ball that hands its contacts to a Lua function.
#pragma once

#include <functional>

#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/physics/Collision2D.h"

namespace RAVazu
{

// Each 2D collision entered is passed, as a copy of the engine's record, to the function Lua
// set. Registered as "RAVazu.SuperBall". Main thread only.
class SuperBall : public ::Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Method("SetCollisionEnterCB", &SuperBall::SetCollisionEnterCB);
    }

    void SetCollisionEnterCB(std::function<void(const ::Engine::Collision2D&)> func)
    {
        m_OnCollisionEnterCB = std::move(func);
    }

    std::function<void(const ::Engine::Collision2D&)> m_OnCollisionEnterCB;

protected:
    void OnCollisionEnter2D(const ::Engine::Collision2D& collision) override
    {
        if (m_OnCollisionEnterCB)
        {
            auto callback = m_OnCollisionEnterCB;
            callback(collision);
        }
    }
};

}  // namespace RAVazu
