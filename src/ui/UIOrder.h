// UIOrder: reads and re-bases the UIDepth sorting orders of a UI tree; the game utilities and
// the car scene use it.
#pragma once

#include <vector>

namespace Engine
{
class GameObject;
class Transform;
}  // namespace Engine

// A null object is an ArgumentNullException. Main thread only.
class UIOrder
{
public:
    UIOrder() = delete;

    // The object's UIDepth order, 0 when it has none.
    static int GetUIOrder(::Engine::GameObject* obj);
    // Gives obj a UIDepth (added when missing) with `order`, then re-bases every UIDepth below it
    // that allows it to order + (its old order % 100). Nothing when the order is already set and
    // force is false. Not re-entrant.
    static void SetUIOrder(::Engine::GameObject* obj, int order, bool force);
    // Removes the object's UIDepth, UI ray caster and canvas (at the end of the frame).
    static void ClearUIOrder(::Engine::GameObject* obj);
    // Re-bases the UIDepth orders of obj and its descendants (DontSetByParent ones skipped) to
    // order + ((their order - the smallest of them) % 100), without applying them.
    static void ResetUIOrder(::Engine::GameObject* obj, int order);

private:
    static void UpdateChildsOrderValue(::Engine::GameObject* obj, int order);

    // Filled by SetUIOrder with the transforms below its root.
    static std::vector<::Engine::Transform*> s_TransformList;
};
