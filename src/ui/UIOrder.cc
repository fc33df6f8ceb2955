// UIOrder: setting, re-basing and clearing UIDepth orders over a transform tree.
#include "kestrel/ui/UIOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/GraphicRaycaster.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/SaturatingCast.h"
#include "kestrel/ui/UIDepth.h"

// Keeps the sorting orders of a UI subtree in step with a base order. SetUIOrder writes the
// target's own order, then UpdateChildsOrderValue gathers the subtree into this scratch list and
// shifts the depths in it. ResetUIOrder works apart from the list, measuring offsets from the
// smallest order it finds.
std::vector<::Engine::Transform*> UIOrder::s_TransformList;

namespace
{

::Engine::GameObject& Require(::Engine::GameObject* obj)
{
    if (obj == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("obj");
    }
    return *obj;
}

// Depth first, parents before children, and the starting transform itself is included.
void CollectBelow(::Engine::Transform* transform, std::vector<::Engine::Transform*>& list)
{
    list.push_back(transform);
    for (::Engine::Transform* child : transform->children())
    {
        CollectBelow(child, list);
    }
}

}  // namespace

int UIOrder::GetUIOrder(::Engine::GameObject* obj)
{
    const UIDepth* depth = Require(obj).GetComponent<UIDepth>();
    return depth ? depth->order : 0;
}

void UIOrder::SetUIOrder(::Engine::GameObject* obj, int order, bool force)
{
    ::Engine::GameObject& target = Require(obj);
    UIDepth* depth = target.GetComponent<UIDepth>();
    if (depth == nullptr)
    {
        depth = target.AddComponent<UIDepth>();
    }
    // A component that was just added is compared too, so if its initial order already equals the
    // requested one, only force gets it applied.
    if (depth == nullptr || (!force && depth->order == order))
    {
        return;
    }
    // Must be set before the subtree pass: the target is in that list too, and only the equal
    // order makes the pass skip it instead of adding its old remainder.
    depth->order = order;
    depth->UpdateOrder();
    UpdateChildsOrderValue(&target, order);
}

void UIOrder::UpdateChildsOrderValue(::Engine::GameObject* obj, int order)
{
    // Taken out while in use, so a nested call gets a list of its own instead of this one.
    std::vector<::Engine::Transform*> list = std::exchange(s_TransformList, {});
    list.clear();
    CollectBelow(obj->transform(), list);
    for (::Engine::Transform* transform : list)
    {
        UIDepth* depth = transform->GetComponent<UIDepth>();
        // With order 200, a depth at 315 becomes 215 and one at -315 becomes 185. One already at
        // the new order stays: 205 under 205 does not turn into 210.
        if (depth == nullptr || depth->DontSetByParent() || depth->order == order)
        {
            continue;
        }
        // The remainder keeps the old order's sign, so its last two digits stay an offset.
        depth->order =
            VEX::Kestrel::Core::SaturatingCast<int>(static_cast<int64_t>(order) + depth->order % 100);
        depth->UpdateOrder();
    }
    list.clear();
    // Hands the emptied buffer back so the next call can reuse its capacity.
    s_TransformList = std::move(list);
}

void UIOrder::ClearUIOrder(::Engine::GameObject* obj)
{
    ::Engine::GameObject& target = Require(obj);
    ::Engine::Object::Destroy(target.GetComponent<UIDepth>());
    ::Engine::Object::Destroy(target.GetComponent<::Engine::GraphicRaycaster>());
    ::Engine::Object::Destroy(target.GetComponent<::Engine::Canvas>());
}

void UIOrder::ResetUIOrder(::Engine::GameObject* obj, int order)
{
    // Gathered first because the minimum must be known before an order is overwritten. Skipped
    // depths do not count towards it.
    std::vector<UIDepth*> depths;
    for (UIDepth* depth : Require(obj).GetComponentsInChildren<UIDepth>(true))
    {
        if (!depth->DontSetByParent())
        {
            depths.push_back(depth);
        }
    }
    if (depths.empty())
    {
        return;
    }
    const int smallest =
        (*std::min_element(depths.begin(), depths.end(),
                           [](const UIDepth* a, const UIDepth* b) { return a->order < b->order; }))
            ->order;
    for (UIDepth* depth : depths)
    {
        // Orders 310, 325 and 450 re-based to 200 become 200, 215 and 240. The 64-bit subtraction
        // cannot overflow, and the offset is never negative.
        const int64_t offset = (static_cast<int64_t>(depth->order) - smallest) % 100;
        depth->order = VEX::Kestrel::Core::SaturatingCast<int>(static_cast<int64_t>(order) + offset);
    }
}
