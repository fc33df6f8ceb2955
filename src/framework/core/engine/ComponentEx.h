// ComponentEx: the base of the framework's engine components; caches the component's transform.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"

namespace VEX::Kestrel::Engine
{

// CacheTransform is the component's own transform from its creation hook (Awake) until its
// destruction hook (OnDestroy), and null outside that span. A derived class that overrides a
// hook calls ComponentEx::Awake first and ComponentEx::OnDestroy last.
class ComponentEx : public ::Engine::ScriptBehaviour
{
public:
    // Script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
    }

    ::Engine::Transform* CacheTransform() const { return m_CacheTransform.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ::Engine::Ref<::Engine::Transform> m_CacheTransform;
};

}  // namespace VEX::Kestrel::Engine
