// ComponentSingleton<T>: one reachable instance of an engine component class, made on first access
// under the persistent "Boot" object.
#pragma once

#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/framework/core/TypeName.h"

// Base of the scene singletons (the Lua host, the SDK bridges, the notice box); T is the derived
// class. Instance adopts a T already in the scene, else makes one; every instance survives scene
// loads. Main thread only.
template <class T>
class ComponentSingleton : public ::Engine::ScriptBehaviour
{
public:
    // The instance, created when missing (Init has run by the time this returns).
    static T* Instance()
    {
        if (T* alive = mInstance.Get())
        {
            return alive;
        }
        // Adopted where it stands: an instance placed by a scene is not moved under "Boot".
        mInstance = ::Engine::Object::FindObjectOfType<T>();
        if (T* found = mInstance.Get())
        {
            return found;
        }
        ::Engine::GameObject* go = ::Engine::GameObject::Create(SimpleName());
        // Awake (the creation hook) runs inside AddComponent and registers the new component.
        T* created = go->AddComponent<T>();
        mInstance = created;
        ::Engine::GameObject* boot = ::Engine::GameObject::Find(kBootName);
        if (boot == nullptr)
        {
            boot = ::Engine::GameObject::Create(kBootName);
        }
        ::Engine::Object::DontDestroyOnLoad(boot);
        go->transform()->SetParent(boot->transform());
        return mInstance.Get();
    }

    // Does nothing: Instance()->Startup() makes the instance exist at a chosen moment.
    void Startup() {}

    // Disposes the instance, forgets it, and has the engine destroy its object at the frame's end.
    void DestroySelf()
    {
        Dispose();
        mInstance = nullptr;
        ::Engine::Object::Destroy(gameObject());
    }

    virtual void Init() {}
    virtual void Dispose() {}

    static constexpr const char* kBootName = "Boot";

protected:
    ComponentSingleton() = default;

    // The creation hook: the first component of the class becomes the instance; every one survives
    // scene loads and runs Init. A derived Awake replaces all of this.
    void Awake() override
    {
        if (!mInstance)
        {
            mInstance = static_cast<T*>(this);
        }
        ::Engine::Object::DontDestroyOnLoad(gameObject());
        Init();
    }

private:
    // The class's own name, without its namespaces.
    static std::string SimpleName()
    {
        const std::string& full = VEX::Kestrel::Core::TypeName<T>();
        const size_t dot = full.rfind('.');
        return dot == std::string::npos ? full : full.substr(dot + 1);
    }

    // Read with the engine's null test, so a destroyed instance counts as absent.
    static inline ::Engine::Ref<T> mInstance;
};
