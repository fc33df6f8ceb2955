// AnimatorStateInfo: the record of the state an animator plays on a layer.
#pragma once

#include <string>

namespace Engine
{

// Stands for the engine's animator state info, handed to state behaviours and read by callers.
// Names are compared by hash (Animator::StringToHash), as the engine does.
struct AnimatorStateInfo
{
    template <class D>
    static void Describe(D& d)
    {
        d.Field("shortNameHash", &AnimatorStateInfo::shortNameHash)
            .Field("length", &AnimatorStateInfo::length)
            .Field("normalizedTime", &AnimatorStateInfo::normalizedTime)
            .Method("IsName", &AnimatorStateInfo::IsName);
    }

    int shortNameHash = 0;
    // Seconds; 0 when the state has no clip.
    float length = 0;
    // Time in the state over its length (1 at its end); 0 for a state of length 0.
    float normalizedTime = 0;

    bool IsName(const std::string& name) const;
};

}  // namespace Engine
