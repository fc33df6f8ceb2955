// PlayableBehaviour: the script part of a timeline playable, told when its playable is made,
// played, paused, processed and destroyed.
#pragma once

#include "kestrel/engine/object/Object.h"

namespace Platform
{

// Stands for the timeline package's playable behaviour. A TimelineGraph owns each one for the
// life of its playable. Main thread only.
class PlayableBehaviour
{
public:
    virtual ~PlayableBehaviour() = default;

    virtual void OnPlayableCreate() {}
    virtual void OnPlayableDestroy() {}
    virtual void OnBehaviourPlay() {}
    virtual void OnBehaviourPause() {}
    // playerData: the object the track is bound to, or null.
    virtual void ProcessFrame(::Engine::Object* playerData) {}
};

}  // namespace Platform
