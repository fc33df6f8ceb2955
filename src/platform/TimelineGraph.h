// TimelineGraph: the playable graph the timeline package builds for a timeline: one mixer per
// track over one playable per clip, played by time.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/platform/TimelineAsset.h"

namespace Platform
{

// Stands for the timeline package's runtime graph. Build makes, for each root track, the clips'
// playables (each asset's CreatePlayable) and then the track's mixer over them, telling each
// OnPlayableCreate. Evaluate(time) plays a clip's playable when time enters [start, start +
// duration) and pauses it when time leaves it, then processes the mixer and the playing clips,
// each given the track's bound object. Destroy tells every playable OnPlayableDestroy (clips,
// then mixer) and drops them; building again makes fresh ones. Main thread only.
class TimelineGraph
{
public:
    TimelineGraph() = default;
    ~TimelineGraph() { Destroy(); }
    TimelineGraph(const TimelineGraph&) = delete;
    TimelineGraph& operator=(const TimelineGraph&) = delete;

    // The object a track plays on (held weakly); before or after Build.
    void SetGenericBinding(TrackAsset* track, ::Engine::Object* binding) { m_Bindings[track] = binding; }
    // Destroys the graph built before, then builds one for the timeline (held weakly).
    void Build(TimelineAsset& timeline, ::Engine::GameObject* owner);
    void Evaluate(double time);
    void Destroy();
    bool IsValid() const { return !m_Tracks.empty(); }

private:
    struct ClipNode
    {
        TimelineClip clip;
        std::unique_ptr<PlayableBehaviour> behaviour;
        bool playing = false;
    };
    struct TrackNode
    {
        TrackAsset* track = nullptr;
        std::vector<ClipNode> clips;
        std::unique_ptr<PlayableBehaviour> mixer;
    };

    ::Engine::Object* BindingOf(TrackAsset* track) const;

    std::map<TrackAsset*, ::Engine::Ref<::Engine::Object>> m_Bindings;
    std::vector<TrackNode> m_Tracks;
};

}  // namespace Platform
