// GameObject: creation, lookup and component access; lifecycle changes go through the World.
#include "kestrel/engine/object/GameObject.h"

#include "kestrel/engine/object/EngineException.h"
#include "kestrel/engine/object/TypeRegistry.h"
#include "kestrel/engine/object/World.h"

namespace Engine
{

// Name lookups draw on two sources held by detail::World: the object table for plain names, and
// each scene's root list for paths. Creation, activation, attaching components and swapping
// transforms are handed to that same World. Find and the enumeration behind VisitAll leave out
// objects whose m_Destroying flag is set, while LiveCount takes the full size of the table.
GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject()
{
    // Components die before the object, the transform last, so each can still reach it.
    while (!m_Components.empty())
    {
        // Popping from the back gives the reverse of the order in the list; a vector's own
        // destruction promises no order.
        m_Components.pop_back();
    }
}

GameObject* GameObject::Create(std::string name)
{
    detail::World& world = detail::World::Get();
    return world.NewGameObject(std::move(name), world.activeScene(), true);
}

GameObject* GameObject::Find(const std::string& nameOrPath)
{
    if (nameOrPath.empty())
    {
        return nullptr;
    }
    const bool rootsOnly = nameOrPath.front() == '/';
    // "/Boot/EventManager" becomes "Boot/EventManager" with rootsOnly set, so slash is 4, rootName
    // "Boot" and rest "EventManager". "/Boot" has no slash left: substr(0, npos) takes the whole
    // name and rest stays empty, which selects the root itself.
    const std::string path = rootsOnly ? nameOrPath.substr(1) : nameOrPath;
    const size_t slash = path.find('/');
    if (slash == std::string::npos && !rootsOnly)
    {
        // A plain name matches any active object, roots first in creation order.
        for (GameObject* go : AllInCreationOrder())
        {
            if (go->m_ActiveInHierarchy && go->name() == path)
            {
                return go;
            }
        }
        return nullptr;
    }
    const std::string rootName = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    for (const auto& [handle, scene] : detail::World::Get().scenes())
    {
        for (GameObject* root : scene.roots)
        {
            if (root->name() != rootName || root->m_Destroying)
            {
                continue;
            }
            // A missing or inactive match only moves on to the next root, so a second root of the
            // same name can still supply the path.
            Transform* found = rest.empty() ? root->transform() : root->transform()->Find(rest);
            if (found && found->gameObject()->m_ActiveInHierarchy)
            {
                return found->gameObject();
            }
        }
    }
    return nullptr;
}

Scene GameObject::scene() const
{
    // Read from the topmost object, so a child's own m_Scene plays no part in the answer.
    return Scene(m_Transform->root()->gameObject()->m_Scene);
}

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer > 31)
    {
        throw EngineException("A game object can only be in one layer, from 0 to 31, not " +
                              std::to_string(layer) + ".");
    }
    m_Layer = layer;
}

void GameObject::SetActive(bool active)
{
    detail::World::Get().SetActive(*this, active);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component)
{
    detail::World::Get().Attach(*this, std::move(component));
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement)
{
    detail::World::Get().ReplaceTransform(*this, std::move(replacement));
}

Component* GameObject::AddComponent(const std::string& typeName)
{
    return TypeRegistry::Get(typeName).AddTo(*this);
}

Component* GameObject::GetComponent(const std::string& typeName) const
{
    const ComponentType* type = TypeRegistry::Find(typeName);
    if (!type)
    {
        return nullptr;
    }
    for (const auto& component : m_Components)
    {
        if (type->IsInstance(*component))
        {
            return component.get();
        }
    }
    return nullptr;
}

Component* GameObject::GetComponentAt(int index) const
{
    // Negative values must be caught before the cast below, which would turn -1 into a huge
    // size_t.
    if (index < 0 || index >= componentCount())
    {
        throw EngineException("Component index " + std::to_string(index) + " is out of range for '" +
                              m_Transform->GetPath() + "'.");
    }
    return m_Components[static_cast<size_t>(index)].get();
}

int GameObject::LiveCount()
{
    return static_cast<int>(detail::World::Get().objects().size());
}

// Builds a separate vector, so a visitor may create objects without disturbing the loop over it.
// The pointers are plain and keep nothing alive.
std::vector<GameObject*> GameObject::AllInCreationOrder()
{
    std::vector<GameObject*> all;
    all.reserve(detail::World::Get().objects().size());
    for (const auto& [id, go] : detail::World::Get().objects())
    {
        if (!go->m_Destroying)
        {
            all.push_back(go.get());
        }
    }
    return all;
}

}  // namespace Engine
