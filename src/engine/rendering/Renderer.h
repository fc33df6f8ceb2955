// Renderer: the part of a 3D or particle object that is drawn, with its sorting order.
#pragma once

#include <string>

#include "engine/object/Component.h"

namespace Engine
{

namespace detail
{
struct BuiltInComponents;
}

// Stands for the engine's renderer base: sorting and the enabled flag; nothing is drawn.
class Renderer : public Component
{
public:
    bool enabled() const { return m_Enabled; }
    void SetEnabled(bool value) { m_Enabled = value; }
    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int value) { m_SortingOrder = value; }
    const std::string& sortingLayerName() const { return m_SortingLayerName; }
    void SetSortingLayerName(std::string value) { m_SortingLayerName = std::move(value); }

protected:
    Renderer() = default;

private:
    friend struct detail::BuiltInComponents;

    bool m_Enabled = true;
    int m_SortingOrder = 0;
    std::string m_SortingLayerName = "Default";
};

}  // namespace Engine
