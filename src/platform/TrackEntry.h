// TrackEntry: one animation playing on a track of an animation state, with its own listeners.
// Stands for the skeletal-animation runtime's track entry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kestrel/framework/core/Delegate.h"
#include "kestrel/framework/core/ListenerList.h"
#include "kestrel/platform/SkeletonData.h"

namespace Platform::Spine
{

// Made by AnimationState::SetAnimation; lives while its track plays it or a listener runs.
// Listeners are delegates so that the one added can be removed again. Main thread only.
class TrackEntry
{
public:
    using CompleteHandler = VEX::Kestrel::Core::Delegate<void(TrackEntry*)>;
    using EventHandler = VEX::Kestrel::Core::Delegate<void(TrackEntry*, const SkeletonData::Event&)>;

    TrackEntry(int trackIndex, std::shared_ptr<const SkeletonData::Animation> animation, bool loop);

    int TrackIndex() const { return m_TrackIndex; }
    const SkeletonData::Animation& Animation() const { return *m_Animation; }
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    // Seconds since the entry started, scaled by its time scale.
    float TrackTime() const { return m_TrackTime; }
    void SetTrackTime(float seconds) { m_TrackTime = seconds; }
    float TimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }

    // Raised when the animation reaches its end (each loop when looping).
    void AddComplete(CompleteHandler handler);
    void RemoveComplete(const CompleteHandler& handler);
    // Raised for each user event the animation passes.
    void AddEvent(EventHandler handler);
    void RemoveEvent(const EventHandler& handler);

private:
    friend class AnimationState;

    int m_TrackIndex;
    std::shared_ptr<const SkeletonData::Animation> m_Animation;
    bool m_Loop;
    float m_TrackTime = 0;
    float m_TimeScale = 1;
    VEX::Kestrel::Core::ListenerList<CompleteHandler> m_Complete;
    VEX::Kestrel::Core::ListenerList<EventHandler> m_Event;
};

}  // namespace Platform::Spine
