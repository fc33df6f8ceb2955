// ResetSceneObject: the snapshot lists, taken and restored in a fixed order.
#include "kestrel/ui/ResetSceneObject.h"

#include <algorithm>

namespace
{

// Appends read(entry) for each entry that is set and not yet in the snapshot.
template <class T, class V, class Read>
void Take(const std::vector<Engine::Ref<T>>& entries, ResetSceneObject::Snapshot<T, V>& snapshot, Read read)
{
    // The first occurrence fixes an entry's place: A, empty, A, B yields A, B.
    for (const Engine::Ref<T>& entry : entries)
    {
        if (!entry)
        {
            continue;
        }
        // A list without a set entry leaves the snapshot disengaged, which Restore treats as
        // nothing to do.
        if (!snapshot)
        {
            snapshot.emplace();
        }
        // Compares object identity, not the recorded value, by a linear search for each entry.
        const bool seen = std::any_of(snapshot->begin(), snapshot->end(),
                                      [&](const auto& taken) { return taken.first.Get() == entry.Get(); });
        if (!seen)
        {
            snapshot->emplace_back(entry, read(*entry));
        }
    }
}

// Calls write(object, value) for each snapshot entry whose object still exists.
template <class T, class V, class Write>
void Restore(const ResetSceneObject::Snapshot<T, V>& snapshot, Write write)
{
    if (!snapshot)
    {
        return;
    }
    for (const auto& [object, value] : *snapshot)
    {
        if (object)
        {
            write(*object, value);
        }
    }
}

}  // namespace

// Each Take fills the snapshot that one Restore in Reset reads. A new kind of state needs both
// calls, using the same property.
void ResetSceneObject::Awake()
{
    Take(canvasGroups, canvasGroupAlphas, [](const Engine::CanvasGroup& g) { return g.alpha(); });
    Take(transforms, transformCaches,
         [](const Engine::Transform& t) {
             return TransformCache{t.localPosition(), t.localRotation(), t.localScale()};
         });
    Take(graphics, graphicColors, [](const Engine::Graphic& g) { return g.color(); });
    Take(behaviours, behaviourEnableFlagCaches, [](const Engine::Behaviour& b) { return b.enabled(); });
    // Records the object's own flag, so an inactive parent is not mistaken for the object's own
    // state.
    Take(sceneObjects, sceneObjectActiveFlagCaches,
         [](const Engine::GameObject& go) { return go.activeSelf(); });
    Take(seletables, selectableInteractableFlagCaches,
         [](const Engine::Selectable& s) { return s.interactable(); });
}

// Before Awake the snapshots are empty, so a call then only affects the scrolls.
void ResetSceneObject::Reset()
{
    // Local values are relative to the parent, so listed parents and children can be restored in
    // any order.
    Restore(transformCaches,
            [](Engine::Transform& t, const TransformCache& cache)
            {
                t.SetLocalPosition(cache.LocalPosition);
                t.SetLocalRotation(cache.LocalRotation);
                t.SetLocalScale(cache.LocalScale);
            });
    Restore(canvasGroupAlphas, [](Engine::CanvasGroup& g, float alpha) { g.SetAlpha(alpha); });
    // The open width is read at each reset, not at Awake.
    for (const auto& scroll : horizontalScrolls)
    {
        if (scroll)
        {
            scroll->SetWidth(scroll->OpenWidth());
        }
    }
    Restore(graphicColors, [](Engine::Graphic& g, Engine::Color color) { g.SetColor(color); });
    // Enabled flags return before the active flags, so an object activated below already has its
    // listed behaviours set as recorded.
    Restore(behaviourEnableFlagCaches, [](Engine::Behaviour& b, bool enabled) { b.SetEnabled(enabled); });
    Restore(sceneObjectActiveFlagCaches, [](Engine::GameObject& go, bool active) { go.SetActive(active); });
    Restore(selectableInteractableFlagCaches,
            [](Engine::Selectable& s, bool value) { s.SetInteractable(value); });
}
