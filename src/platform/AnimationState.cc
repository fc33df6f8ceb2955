// AnimationState: track replacement and the per-frame advance with its events.
#include "kestrel/platform/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "kestrel/framework/core/Exceptions.h"

namespace Platform::Spine
{

using VEX::Kestrel::Core::ArgumentException;
using VEX::Kestrel::Core::ArgumentOutOfRangeException;

// Keeps one playing entry and a queue per track, and moves them on once per Update. Update passes
// a copy of each track to Advance, which collects the events passed, writes the track back through
// Store and then calls the listeners; StartQueued afterwards switches the tracks whose next entry
// is due. SetAnimation and AddAnimation look the name up with Find before they touch a track, so a
// call that throws changes nothing. Tracks own their entries, so a returned raw pointer is good
// only while its entry is still held.
AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : m_Data(std::move(data)) {}

std::shared_ptr<const SkeletonData::Animation> AnimationState::Find(int trackIndex,
                                                                    const std::string& animationName) const
{
    // Checked before the name, so a negative track with an unknown name reports the track.
    if (trackIndex < 0)
    {
        throw ArgumentOutOfRangeException("trackIndex", "Must be non-negative.");
    }
    auto animation = m_Data->FindAnimation(animationName);
    if (!animation)
    {
        throw ArgumentException("Animation not found: " + animationName, "animationName");
    }
    return animation;
}

TrackEntry* AnimationState::SetAnimation(int trackIndex, const std::string& animationName, bool loop)
{
    auto animation = Find(trackIndex, animationName);
    Track& track = m_Tracks[trackIndex];
    // Replaces the whole Track: its queue is dropped and both flags start false, so the new
    // entry's first advance counts as a start.
    track = Track{std::make_shared<TrackEntry>(trackIndex, std::move(animation), loop), false, false, {}};
    return track.entry.get();
}

TrackEntry* AnimationState::AddAnimation(int trackIndex, const std::string& animationName, bool loop,
                                         float delay)
{
    auto animation = Find(trackIndex, animationName);
    const auto it = m_Tracks.find(trackIndex);
    if (it == m_Tracks.end() || !it->second.entry)
    {
        // There is no entry to wait for, so the delay is ignored.
        return SetAnimation(trackIndex, animationName, loop);
    }
    Track& track = it->second;
    // The delay counts from the start of the entry just ahead: the last one queued, or the current
    // one when the queue is empty.
    const TrackEntry& previous = track.queue.empty() ? *track.entry : *track.queue.back().entry;
    if (delay <= 0)
    {
        // With a duration of 2 ahead, a delay of 0 becomes 2 and -0.5 becomes 1.5. For a looping
        // entry this is the length of one pass.
        delay += previous.Animation().duration;
    }
    track.queue.push_back({std::make_shared<TrackEntry>(trackIndex, std::move(animation), loop), delay});
    return track.queue.back().entry.get();
}

TrackEntry* AnimationState::GetCurrent(int trackIndex) const
{
    const auto it = m_Tracks.find(trackIndex);
    return it == m_Tracks.end() ? nullptr : it->second.entry.get();
}

void AnimationState::ClearTrack(int trackIndex)
{
    m_Tracks.erase(trackIndex);
}

void AnimationState::ClearTracks()
{
    m_Tracks.clear();
}

void AnimationState::Update(float delta)
{
    // Listeners run inside Advance and may erase tracks, which could invalidate an iterator over
    // m_Tracks, so copies are walked instead.
    std::vector<Track> playing;
    for (const auto& [index, track] : m_Tracks)
    {
        playing.push_back(track);
    }
    for (const Track& track : playing)
    {
        Advance(track, delta);
    }
    // Runs after the advances, so an entry that takes over here gets none of this frame's delta.
    StartQueued();
}

void AnimationState::StartQueued()
{
    for (auto& [index, track] : m_Tracks)
    {
        // A delay of 1.5 reached at time 1.6 switches, and the extra 0.1 is not carried over. A
        // track moves on by at most one entry per Update.
        if (track.entry && !track.queue.empty() && track.entry->m_TrackTime >= track.queue.front().delay)
        {
            // Copied out first, because the assignment below discards the old queue.
            std::vector<Queued> rest(track.queue.begin() + 1, track.queue.end());
            track = Track{track.queue.front().entry, false, false, std::move(rest)};
        }
    }
}

// The track comes by value so that its shared pointer keeps the entry alive while listeners
// replace or clear the track.
void AnimationState::Advance(Track track, float delta)
{
    TrackEntry& entry = *track.entry;
    const float duration = entry.m_Animation->duration;
    const float previous = entry.m_TrackTime;
    const float now = previous + delta * entry.m_TimeScale * m_TimeScale;
    entry.m_TrackTime = now;
    // Before the first advance nothing has been passed, so events at time 0 fire.
    const bool first = !track.started;
    track.started = true;

    std::vector<const SkeletonData::Event*> passed;
    bool complete = false;
    const auto& events = entry.m_Animation->events;
    // A looping animation of zero length takes the one-shot branch, which avoids dividing by zero
    // below.
    if (entry.m_Loop && duration > 0)
    {
        // With duration 2, going from 1.75 to 2.25 moves from cycle 0 to 1: events after 1.75
        // fire, then those up to 0.25, then the completion.
        const float lastCycle = std::floor(previous / duration);
        const float nowCycle = std::floor(now / duration);
        const float lastLocal = first ? -1.0f : previous - lastCycle * duration;
        const float nowLocal = now - nowCycle * duration;
        if (nowCycle == lastCycle)
        {
            for (const auto& e : events)
            {
                if (e.time > lastLocal && e.time <= nowLocal)
                {
                    passed.push_back(&e);
                }
            }
        }
        else
        {
            // The rest of the old loop, then the start of the new one (at most one wrap is replayed).
            for (const auto& e : events)
            {
                if (e.time > lastLocal)
                {
                    passed.push_back(&e);
                }
            }
            for (const auto& e : events)
            {
                if (e.time <= nowLocal)
                {
                    passed.push_back(&e);
                }
            }
            complete = true;
        }
    }
    else
    {
        const float last = first ? -1.0f : previous;
        // Capped at the duration: from 0.9 to 1.1 with duration 1, events after 0.9 and up to 1
        // fire. Later advances find an empty range.
        const float end = std::min(now, duration);
        for (const auto& e : events)
        {
            if (e.time > last && e.time <= end)
            {
                passed.push_back(&e);
            }
        }
        if (!track.completed && now >= duration)
        {
            track.completed = true;
            complete = true;
        }
    }
    // Stored before any listener runs, so what a listener does to this track is not overwritten by
    // the older copy.
    Store(entry.m_TrackIndex, track);

    for (const SkeletonData::Event* e : passed)
    {
        RaiseEvent(track.entry, *e);
    }
    if (complete)
    {
        RaiseComplete(track.entry);
    }
}

void AnimationState::Store(int trackIndex, const Track& track)
{
    const auto it = m_Tracks.find(trackIndex);
    // Comparing entries keeps an old copy from overwriting a track that was given another entry
    // meanwhile.
    if (it != m_Tracks.end() && it->second.entry == track.entry)
    {
        it->second = track;
    }
}

void AnimationState::RaiseEvent(const std::shared_ptr<TrackEntry>& entry, const SkeletonData::Event& e)
{
    entry->m_Event.Invoke(entry.get(), e);
    m_Event.Invoke(entry.get(), e);
}

void AnimationState::RaiseComplete(const std::shared_ptr<TrackEntry>& entry)
{
    entry->m_Complete.Invoke(entry.get());
    m_Complete.Invoke(entry.get());
}

void AnimationState::AddComplete(TrackEntry::CompleteHandler handler)
{
    if (handler)
    {
        m_Complete.Add(std::move(handler));
    }
}

void AnimationState::RemoveComplete(const TrackEntry::CompleteHandler& handler)
{
    m_Complete.RemoveAll(handler);
}

void AnimationState::AddEvent(TrackEntry::EventHandler handler)
{
    if (handler)
    {
        m_Event.Add(std::move(handler));
    }
}

void AnimationState::RemoveEvent(const TrackEntry::EventHandler& handler)
{
    m_Event.RemoveAll(handler);
}

}  // namespace Platform::Spine
