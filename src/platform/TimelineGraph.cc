// TimelineGraph: playables made per build and told in the timeline package's order.
#include "kestrel/platform/TimelineGraph.h"

namespace Platform
{

// Turns a timeline into live playables and drives them by time. Build fills m_Tracks with one node
// per root track, Evaluate walks those nodes, and Destroy notifies and then empties them. Bindings
// sit in a separate map, so they outlast a rebuild and are looked up afresh at each Evaluate.
void TimelineGraph::Build(TimelineAsset& timeline, ::Engine::GameObject* owner)
{
    Destroy();
    for (TrackAsset* track : timeline.GetRootTracks())
    {
        TrackNode node;
        node.track = track;
        std::vector<PlayableBehaviour*> inputs;
        for (const TimelineClip& clip : track->GetClips())
        {
            ClipNode made{clip, clip.asset->CreatePlayable(owner)};
            made.behaviour->OnPlayableCreate();
            // The mixer gets bare pointers. Moving the node into the vector keeps them good,
            // because moving a unique_ptr leaves the behaviour at its address.
            inputs.push_back(made.behaviour.get());
            node.clips.push_back(std::move(made));
        }
        node.mixer = track->CreateTrackMixer(owner, inputs);
        node.mixer->OnPlayableCreate();
        m_Tracks.push_back(std::move(node));
    }
}

::Engine::Object* TimelineGraph::BindingOf(TrackAsset* track) const
{
    auto found = m_Bindings.find(track);
    return found != m_Bindings.end() ? found->second.Get() : nullptr;
}

void TimelineGraph::Evaluate(double time)
{
    for (TrackNode& node : m_Tracks)
    {
        ::Engine::Object* binding = BindingOf(node.track);
        for (ClipNode& clip : node.clips)
        {
            // The end is exclusive: a clip at 2 lasting 3 plays at 2 and pauses at 5, where a
            // following clip can start.
            const bool inside = time >= clip.clip.start && time < clip.clip.start + clip.clip.duration;
            if (inside != clip.playing)
            {
                clip.playing = inside;
                inside ? clip.behaviour->OnBehaviourPlay() : clip.behaviour->OnBehaviourPause();
            }
        }
        node.mixer->ProcessFrame(binding);
        for (ClipNode& clip : node.clips)
        {
            if (clip.playing)
            {
                clip.behaviour->ProcessFrame(binding);
            }
        }
    }
}

void TimelineGraph::Destroy()
{
    for (TrackNode& node : m_Tracks)
    {
        for (ClipNode& clip : node.clips)
        {
            clip.behaviour->OnPlayableDestroy();
        }
        node.mixer->OnPlayableDestroy();
    }
    m_Tracks.clear();
}

}  // namespace Platform
