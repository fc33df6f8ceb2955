// TrackAsset: one track of a timeline, with the time span its clips cover.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/playables/PlayableAsset.h"
#include "kestrel/platform/PlayableBehaviour.h"

namespace Platform
{

// Stands for the timeline package's clip asset: makes the behaviour of the clip's playable each
// time a graph is built.
class ClipPlayableAsset : public ::Engine::PlayableAsset
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::PlayableAsset>();
    }

    virtual std::unique_ptr<PlayableBehaviour> CreatePlayable(::Engine::GameObject* owner) = 0;

protected:
    using PlayableAsset::PlayableAsset;
};

// A clip of a track: its asset (owned by the track) and where it plays on the timeline.
struct TimelineClip
{
    ClipPlayableAsset* asset = nullptr;
    double start = 0;
    double duration = 0;
};

// Stands for the timeline package's track base; AudioTrack is the audio kind. A track spans
// [start, end] and may hold clips; a graph asks it for its mixer over the clips' playables.
// Owned by its timeline.
class TrackAsset : public ::Engine::Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Object>();
    }

    explicit TrackAsset(std::string name = {}, double start = 0, double end = 0)
        : Object(std::move(name)), m_Start(start), m_End(end)
    {
    }

    double start() const { return m_Start; }
    double end() const { return m_End; }

    // A clip of asset type T (made with its default constructor) at [start, start + duration].
    template <class T>
    T* CreateClip(double start, double duration)
    {
        auto asset = std::make_unique<T>();
        T* made = asset.get();
        m_Clips.push_back({made, start, duration});
        m_ClipAssets.push_back(std::move(asset));
        return made;
    }
    const std::vector<TimelineClip>& GetClips() const { return m_Clips; }

    // The mixer over the clips' playables, in clip order (inputs.size() is the input count). The
    // base mixer does nothing.
    virtual std::unique_ptr<PlayableBehaviour> CreateTrackMixer(::Engine::GameObject* owner,
                                                                const std::vector<PlayableBehaviour*>& inputs)
    {
        return std::make_unique<PlayableBehaviour>();
    }

private:
    double m_Start;
    double m_End;
    std::vector<TimelineClip> m_Clips;
    std::vector<std::unique_ptr<ClipPlayableAsset>> m_ClipAssets;
};

// Stands for the timeline package's audio track.
class AudioTrack final : public TrackAsset
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<TrackAsset>();
    }

    using TrackAsset::TrackAsset;
};

}  // namespace Platform
