// GameObject: a named node of a scene: an active flag, a transform and its components.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/Scene.h"
#include "kestrel/engine/object/Transform.h"

namespace Engine
{

// Made by Create (a root of the active scene) or by scene loading; owned by the engine.
// Components keep the order they were added in; the transform is always the first.
class GameObject final : public Object
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
        d.Property("transform", &GameObject::transform)
            .Property("activeSelf", &GameObject::activeSelf)
            .Method("SetActive", &GameObject::SetActive)
            .Property("tag", &GameObject::tag, &GameObject::SetTag)
            .Method("CompareTag", &GameObject::CompareTag);
    }

    ~GameObject() override;

    static GameObject* Create(std::string name = "New Game Object");
    // An active game object by name, or by path from a root ("Boot/EventManager"); a leading
    // "/" allows roots only. Null when none.
    static GameObject* Find(const std::string& nameOrPath);

    Transform* transform() const { return m_Transform; }
    Scene scene() const;

    // The object's tag, "Untagged" unless set (scene files: "tag"); Camera::main looks for
    // "MainCamera".
    const std::string& tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_Tag == tag; }

    bool activeSelf() const { return m_ActiveSelf; }
    // Active itself and under active parents.
    bool activeInHierarchy() const { return m_ActiveInHierarchy; }
    void SetActive(bool active);

    // A transform class (RectTransform) replaces the object's transform, keeping its place in
    // the hierarchy and its local pose (refs to the old one read null); when the transform is
    // one already, that one is returned.
    template <class T>
    T* AddComponent()
    {
        static_assert(std::is_base_of_v<Component, T>, "T must be a component");
        static_assert(!std::is_same_v<T, Transform>, "a game object has exactly one transform");
        if constexpr (std::is_base_of_v<Transform, T>)
        {
            if (auto* existing = dynamic_cast<T*>(m_Transform))
            {
                return existing;
            }
            auto replacement = std::make_unique<T>();
            T* added = replacement.get();
            ReplaceTransform(std::move(replacement));
            return added;
        }
        else
        {
            auto component = std::make_unique<T>();
            Ref<T> added(component.get());
            AttachComponent(std::move(component));
            // Awake may have destroyed it already.
            return added.Get();
        }
    }
    // By the name it was registered under in the TypeRegistry; throws for an unknown name.
    Component* AddComponent(const std::string& typeName);

    template <class T>
    T* GetComponent() const
    {
        for (const auto& component : m_Components)
        {
            if (auto* typed = dynamic_cast<T*>(component.get()))
            {
                return typed;
            }
        }
        return nullptr;
    }
    // By registered type name (the type or one derived from it); null when none or unknown.
    Component* GetComponent(const std::string& typeName) const;

    template <class T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        for (const auto& component : m_Components)
        {
            if (auto* typed = dynamic_cast<T*>(component.get()))
            {
                found.push_back(typed);
            }
        }
        return found;
    }

    // Depth first from this object; inactive objects (this one too) are skipped unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !m_ActiveInHierarchy)
        {
            return nullptr;
        }
        if (T* own = GetComponent<T>())
        {
            return own;
        }
        for (Transform* child : m_Transform->children())
        {
            if (T* found = child->gameObject()->GetComponentInChildren<T>(includeInactive))
            {
                return found;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }

    // This object, then its parents upward; inactive ones skipped unless asked.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const
    {
        for (const Transform* t = m_Transform; t; t = t->parent())
        {
            const GameObject* go = t->gameObject();
            if (!includeInactive && !go->m_ActiveInHierarchy)
            {
                continue;
            }
            if (T* found = go->GetComponent<T>())
            {
                return found;
            }
        }
        return nullptr;
    }

    // 0 to 31; ray casts and layer masks select by it. Set throws EngineException outside it.
    int layer() const { return m_Layer; }
    void SetLayer(int layer);

    int componentCount() const { return static_cast<int>(m_Components.size()); }
    Component* GetComponentAt(int index) const;

    // Game objects alive now, in every scene.
    static int LiveCount();

private:
    friend class detail::World;
    friend class Object;

    explicit GameObject(std::string name);
    void AttachComponent(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<Transform> replacement);

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const
    {
        if (!includeInactive && !m_ActiveInHierarchy)
        {
            return;
        }
        for (const auto& component : m_Components)
        {
            if (auto* typed = dynamic_cast<T*>(component.get()))
            {
                found.push_back(typed);
            }
        }
        for (Transform* child : m_Transform->children())
        {
            child->gameObject()->CollectInChildren(found, includeInactive);
        }
    }

    // Calls visit(GameObject&) for each live object of a loaded scene in creation order until
    // it returns true.
    template <class Visit>
    static void VisitAll(bool includeInactive, Visit&& visit);
    static std::vector<GameObject*> AllInCreationOrder();

    std::vector<std::unique_ptr<Component>> m_Components;
    Transform* m_Transform = nullptr;
    std::string m_Tag = "Untagged";
    int m_Scene = 0;
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    bool m_Destroying = false;
};

template <class Visit>
void GameObject::VisitAll(bool includeInactive, Visit&& visit)
{
    for (GameObject* go : AllInCreationOrder())
    {
        if ((includeInactive || go->m_ActiveInHierarchy) && visit(*go))
        {
            return;
        }
    }
}

template <class T>
T* Object::FindObjectOfType(bool includeInactive)
{
    T* found = nullptr;
    GameObject::VisitAll(includeInactive,
                         [&](GameObject& go)
                         {
                             if constexpr (std::is_same_v<T, GameObject>)
                             {
                                 found = &go;
                             }
                             else
                             {
                                 found = go.GetComponent<T>();
                             }
                             return found != nullptr;
                         });
    return found;
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive)
{
    std::vector<T*> found;
    GameObject::VisitAll(includeInactive,
                         [&](GameObject& go)
                         {
                             if constexpr (std::is_same_v<T, GameObject>)
                             {
                                 found.push_back(&go);
                             }
                             else
                             {
                                 for (T* component : go.GetComponents<T>())
                                 {
                                     found.push_back(component);
                                 }
                             }
                             return false;
                         });
    return found;
}

template <class T>
T* Component::GetComponent() const
{
    return m_GameObject->GetComponent<T>();
}

template <class T>
std::vector<T*> Component::GetComponents() const
{
    return m_GameObject->GetComponents<T>();
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const
{
    return m_GameObject->GetComponentInChildren<T>(includeInactive);
}

template <class T>
T* Component::GetComponentInParent() const
{
    return m_GameObject->GetComponentInParent<T>();
}

}  // namespace Engine
