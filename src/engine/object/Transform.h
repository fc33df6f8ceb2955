// Transform: a game object's place in the hierarchy: parent, ordered children, lookup by path.
#pragma once

#include <string>
#include <vector>

#include "engine/object/Component.h"

namespace Engine
{

// Every game object has exactly one, made with it and destroyed with it.
class Transform final : public Component
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
    }

    Transform() = default;

    Transform* parent() const { return m_Parent; }
    // Null makes it a root of its scene. A parent below this transform is refused.
    void SetParent(Transform* parent);
    Transform* root() const;

    int childCount() const { return static_cast<int>(m_Children.size()); }
    // Throws for an index outside 0..childCount-1.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return m_Children; }

    // A child by name ("a") or a descendant by path ("a/b/c"), inactive ones included; the
    // first match in sibling order at each step. Null when missing or the path has an empty part.
    Transform* Find(const std::string& path) const;
    // True for this transform and everything below `ancestor`.
    bool IsChildOf(const Transform* ancestor) const;

    // Position among the siblings (among the scene's roots for a root).
    int GetSiblingIndex() const;
    // Clamped to the sibling range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // "Root/Child/Leaf": the names from the root down to this one.
    std::string GetPath() const;

private:
    friend class detail::World;

    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
};

}  // namespace Engine
