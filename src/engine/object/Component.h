// Component: a part attached to one game object; the base of behaviours and the transform.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/object/Object.h"

namespace Engine
{

class GameObject;
class Transform;

// Lives exactly as long as it is attached; its name is its game object's name. Convenience
// lookups forward to the game object (defined in GameObject.h).
class Component : public Object
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
        d.Property("gameObject", &Component::gameObject).Property("transform", &Component::transform);
    }

    GameObject* gameObject() const { return m_GameObject; }
    Transform* transform() const;

    const std::string& name() const override;
    void SetName(std::string name) override;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    Component() = default;

private:
    friend class detail::World;

    GameObject* m_GameObject = nullptr;
    bool m_Destroying = false;
};

}  // namespace Engine
