// PlayableAsset: an asset a playable director plays, with its duration.
#pragma once

#include <string>

#include "kestrel/engine/object/Object.h"

namespace Engine
{

// Stands for the engine's playable asset base; the timeline package's asset derives from it.
class PlayableAsset : public Object
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Object>();
    }

    // Seconds.
    virtual double duration() const { return 0; }

protected:
    explicit PlayableAsset(std::string name = {}) : Object(std::move(name)) {}
};

}  // namespace Engine
