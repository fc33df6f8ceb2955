// TimelineAsset: the duration from the tracks' spans.
#include "kestrel/platform/TimelineAsset.h"

#include <algorithm>

namespace Platform
{

// Both methods walk the asset's tracks: the duration is the latest end, so ends of 2 and 5 give 5,
// and no tracks give 0.
double TimelineAsset::duration() const
{
    double end = 0;
    for (const auto& track : m_Tracks)
    {
        end = std::max(end, track->end());
    }
    return end;
}

std::vector<TrackAsset*> TimelineAsset::GetRootTracks() const
{
    std::vector<TrackAsset*> tracks;
    for (const auto& track : m_Tracks)
    {
        tracks.push_back(track.get());
    }
    return tracks;
}

}  // namespace Platform
