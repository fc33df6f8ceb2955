// TimelineAsset: a timeline: its root tracks and the duration they span.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/engine/playables/PlayableAsset.h"
#include "kestrel/platform/TrackAsset.h"

namespace Platform
{

// Stands for the timeline package's asset. It owns its tracks; the duration is the latest end of
// any track. Main thread only.
class TimelineAsset final : public ::Engine::PlayableAsset
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::PlayableAsset>();
        d.Property("duration", &TimelineAsset::duration);
    }

    explicit TimelineAsset(std::string name = {}) : PlayableAsset(std::move(name)) {}

    double duration() const override;
    // In the order added.
    std::vector<TrackAsset*> GetRootTracks() const;
    template <class T = TrackAsset>
    T* CreateTrack(std::string name, double start, double end)
    {
        auto track = std::make_unique<T>(std::move(name), start, end);
        T* made = track.get();
        m_Tracks.push_back(std::move(track));
        return made;
    }

private:
    std::vector<std::unique_ptr<TrackAsset>> m_Tracks;
};

}  // namespace Platform
