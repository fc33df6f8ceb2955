// Renderer: the part of a 3D or particle object that is drawn, with its sorting order.
#pragma once

#include <string>

#include "engine/object/Component.h"

namespace Engine
{

// Stands for the engine's renderer base: sorting and the enabled flag; nothing is drawn.
class Renderer : public Component
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Component>();
        d.Field("m_Enabled", &Renderer::m_Enabled)
            .Field("m_SortingOrder", &Renderer::m_SortingOrder)
            .Field("m_SortingLayerName", &Renderer::m_SortingLayerName);
    }

    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool value) { m_Enabled = value; }
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int value) { m_SortingOrder = value; }
    const std::string& sortingLayerName() const { return m_SortingLayerName; }
    void SetSortingLayerName(std::string value) { m_SortingLayerName = std::move(value); }

protected:
    Renderer() = default;

private:
    bool m_Enabled = true;
    int m_SortingOrder = 0;
    std::string m_SortingLayerName = "Default";
};

}  // namespace Engine
