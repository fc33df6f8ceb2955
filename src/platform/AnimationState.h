// AnimationState: what each track of a skeleton plays; advancing it raises the user events and the
// completion of each animation. Stands for the skeletal-animation runtime's animation state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kestrel/platform/SkeletonData.h"
#include "kestrel/platform/TrackEntry.h"

namespace Platform::Spine
{

// Tracks are numbered from 0. Update advances every track by the frame's delta: user events whose
// time is passed fire (the entry's listeners, then the state's), then the completion when the
// animation reaches its end (once for a one-shot entry, at each wrap for a looping one). Then a
// track whose current entry has played for the delay of the first entry queued after it
// (AddAnimation) switches to that entry, which starts at time 0 in the next Update. Listeners
// may replace or clear tracks while they run. Main thread only.
class AnimationState
{
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    // Replaces what plays on the track; throws ArgumentException "Animation not found: <name>"
    // and ArgumentOutOfRangeException for a negative track.
    TrackEntry* SetAnimation(int trackIndex, const std::string& animationName, bool loop);
    // Queues the animation after the last one set or queued on the track, starting `delay`
    // seconds after that one starts; a delay <= 0 is added to that one's duration (0: right at its
    // end). On an empty track it is SetAnimation. Throws as SetAnimation does.
    TrackEntry* AddAnimation(int trackIndex, const std::string& animationName, bool loop, float delay);
    // Null when the track plays nothing.
    TrackEntry* GetCurrent(int trackIndex) const;
    void ClearTrack(int trackIndex);
    void ClearTracks();

    void Update(float delta);

    float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }

    void AddComplete(TrackEntry::CompleteHandler handler);
    void RemoveComplete(const TrackEntry::CompleteHandler& handler);
    void AddEvent(TrackEntry::EventHandler handler);
    void RemoveEvent(const TrackEntry::EventHandler& handler);

    const SkeletonData& Data() const { return *m_Data; }

private:
    // Per entry: whether it has been advanced before, and whether a one-shot has completed.
    struct Queued
    {
        std::shared_ptr<TrackEntry> entry;
        float delay = 0;
    };
    struct Track
    {
        std::shared_ptr<TrackEntry> entry;
        bool started = false;
        bool completed = false;
        std::vector<Queued> queue;
    };

    std::shared_ptr<const SkeletonData::Animation> Find(int trackIndex,
                                                        const std::string& animationName) const;
    void StartQueued();

    void Advance(Track track, float delta);
    void RaiseEvent(const std::shared_ptr<TrackEntry>& entry, const SkeletonData::Event& e);
    void RaiseComplete(const std::shared_ptr<TrackEntry>& entry);
    // Writes back the advanced state when the track still plays that entry.
    void Store(int trackIndex, const Track& track);

    std::shared_ptr<const SkeletonData> m_Data;
    std::map<int, Track> m_Tracks;
    float m_TimeScale = 1;
    VEX::Kestrel::Core::ListenerList<TrackEntry::CompleteHandler> m_Complete;
    VEX::Kestrel::Core::ListenerList<TrackEntry::EventHandler> m_Event;
};

}  // namespace Platform::Spine
