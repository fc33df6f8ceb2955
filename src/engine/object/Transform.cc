// Transform: hierarchy queries; changes of parent go through the World (activity, scene roots).
#include "engine/object/Transform.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "engine/object/EngineException.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"

namespace Engine
{

void Transform::SetParent(Transform* parent)
{
    detail::World::Get().SetParent(*this, parent);
}

Transform* Transform::root() const
{
    const Transform* t = this;
    while (t->m_Parent)
    {
        t = t->m_Parent;
    }
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= childCount())
    {
        throw EngineException("Transform child index " + std::to_string(index) + " is out of range for '" +
                              GetPath() + "' (" + std::to_string(childCount()) + " children).");
    }
    return m_Children[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& path) const
{
    const Transform* current = this;
    size_t start = 0;
    while (true)
    {
        const size_t slash = path.find('/', start);
        const std::string_view part(path.data() + start,
                                    (slash == std::string::npos ? path.size() : slash) - start);
        if (part.empty())
        {
            return nullptr;
        }
        const Transform* next = nullptr;
        for (const Transform* child : current->m_Children)
        {
            if (child->gameObject()->name() == part)
            {
                next = child;
                break;
            }
        }
        if (!next)
        {
            return nullptr;
        }
        current = next;
        if (slash == std::string::npos)
        {
            return const_cast<Transform*>(current);
        }
        start = slash + 1;
    }
}

bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t; t = t->m_Parent)
    {
        if (t == ancestor)
        {
            return true;
        }
    }
    return false;
}

int Transform::GetSiblingIndex() const
{
    if (m_Parent)
    {
        const auto& siblings = m_Parent->m_Children;
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    }
    const auto& roots = detail::World::Get().RootsOf(gameObject()->scene().handle());
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

namespace
{

template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
    {
        return;
    }
    list.erase(it);
    const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + clamped, item);
}

}  // namespace

void Transform::SetSiblingIndex(int index)
{
    if (m_Parent)
    {
        MoveTo(m_Parent->m_Children, this, index);
    }
    else
    {
        MoveTo(detail::World::Get().RootsOf(gameObject()->scene().handle()), gameObject(), index);
    }
}

void Transform::SetAsLastSibling()
{
    SetSiblingIndex(std::numeric_limits<int>::max());
}

std::string Transform::GetPath() const
{
    std::vector<const Transform*> chain;
    for (const Transform* t = this; t; t = t->m_Parent)
    {
        chain.push_back(t);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!path.empty())
        {
            path += '/';
        }
        path += (*it)->gameObject()->name();
    }
    return path;
}

}  // namespace Engine
