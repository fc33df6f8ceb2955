// ResetSceneObject: snapshots a view's state when the view is created and restores it when the
// view is reused.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/ui/CanvasGroup.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/engine/ui/Selectable.h"
#include "kestrel/ui/HorizontalScroll.h"

// The snapshot is taken once, when the component is created; each Reset returns the listed
// objects to it. Empty entries and entries listed twice are left out of the snapshot; an object
// destroyed since is skipped. Each snapshot list is made on first use and keeps snapshot order.
// Main thread only.
class ResetSceneObject : public Engine::ScriptBehaviour
{
public:
    struct TransformCache
    {
        Engine::Vector3 LocalPosition;
        Engine::Quaternion LocalRotation;
        Engine::Vector3 LocalScale;
    };

    template <class T, class V>
    using Snapshot = std::optional<std::vector<std::pair<Engine::Ref<T>, V>>>;

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("horizontalScrolls", &ResetSceneObject::horizontalScrolls)
            .Field("canvasGroups", &ResetSceneObject::canvasGroups)
            .Field("graphics", &ResetSceneObject::graphics)
            .Field("transforms", &ResetSceneObject::transforms)
            .Field("behaviours", &ResetSceneObject::behaviours)
            .Field("sceneObjects", &ResetSceneObject::sceneObjects)
            .Field("seletables", &ResetSceneObject::seletables)
            .Method("Reset", &ResetSceneObject::Reset);
    }

    // Not snapshotted: each reset opens them to their open width.
    std::vector<Engine::Ref<KTOV_Lumen::Slot::HorizontalScroll>> horizontalScrolls;
    std::vector<Engine::Ref<Engine::CanvasGroup>> canvasGroups;
    std::vector<Engine::Ref<Engine::Graphic>> graphics;
    std::vector<Engine::Ref<Engine::Transform>> transforms;
    std::vector<Engine::Ref<Engine::Behaviour>> behaviours;
    std::vector<Engine::Ref<Engine::GameObject>> sceneObjects;
    std::vector<Engine::Ref<Engine::Selectable>> seletables;

    void Reset();

    const std::vector<Engine::Ref<Engine::CanvasGroup>>& CanvasGroups() const { return canvasGroups; }
    const std::vector<Engine::Ref<Engine::Graphic>>& Graphics() const { return graphics; }
    const Snapshot<Engine::CanvasGroup, float>& CanvasGroupAlphas() const { return canvasGroupAlphas; }
    const Snapshot<Engine::Graphic, Engine::Color>& GraphicColors() const { return graphicColors; }
    const Snapshot<Engine::Transform, TransformCache>& TransformCaches() const { return transformCaches; }
    const Snapshot<Engine::Behaviour, bool>& BehaviourEnableFlagCaches() const
    {
        return behaviourEnableFlagCaches;
    }
    const Snapshot<Engine::GameObject, bool>& SceneObjectActiveFlagCaches() const
    {
        return sceneObjectActiveFlagCaches;
    }
    const Snapshot<Engine::Selectable, bool>& SelectableInteractableFlagCaches() const
    {
        return selectableInteractableFlagCaches;
    }

protected:
    void Awake() override;

private:
    Snapshot<Engine::CanvasGroup, float> canvasGroupAlphas;
    Snapshot<Engine::Graphic, Engine::Color> graphicColors;
    Snapshot<Engine::Transform, TransformCache> transformCaches;
    Snapshot<Engine::Behaviour, bool> behaviourEnableFlagCaches;
    Snapshot<Engine::GameObject, bool> sceneObjectActiveFlagCaches;
    Snapshot<Engine::Selectable, bool> selectableInteractableFlagCaches;
};
