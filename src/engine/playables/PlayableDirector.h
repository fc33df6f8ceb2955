// PlayableDirector: the component that plays a playable asset (a timeline) through its graph.
#pragma once

#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/playables/PlayableAsset.h"
#include "kestrel/engine/playables/PlayableGraph.h"

namespace Engine
{

enum class PlayState
{
    Paused = 0,
    Playing = 1,
};

// Stands for the engine's playable director; headless it plays nothing by itself: the graph
// moves only when evaluated. The asset is held weakly (its owner keeps it). Main thread only.
class PlayableDirector final : public Behaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
        d.Field("m_PlayableAsset", &PlayableDirector::m_PlayableAsset)
            .Property("duration", &PlayableDirector::duration);
    }

    PlayableAsset* playableAsset() const { return m_PlayableAsset.Get(); }
    void SetPlayableAsset(PlayableAsset* asset) { m_PlayableAsset = asset; }
    // The asset's duration in seconds; 0 without one.
    double duration() const;
    PlayState state() const { return m_State; }
    PlayableGraph& playableGraph() { return m_Graph; }

    // Builds the graph anew (also when none was built yet).
    void RebuildGraph() { m_Graph.Build(); }
    // Builds the graph when needed and starts playing.
    void Play();
    // Ends playing and destroys the graph.
    void Stop();

private:
    Ref<PlayableAsset> m_PlayableAsset;
    PlayState m_State = PlayState::Paused;
    PlayableGraph m_Graph;
};

}  // namespace Engine
