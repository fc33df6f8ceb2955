// PostProcessVolume: the scene component that applies a post-processing profile.
#pragma once

#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/platform/PostProcessProfile.h"

namespace Platform
{

// Stands for the post-processing package's volume; the profile is held weakly (its owner keeps
// it). Main thread only.
class PostProcessVolume final : public ::Engine::Behaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Behaviour>();
    }

    // Null when none is set or it has been destroyed.
    PostProcessProfile* profile() const { return m_Profile.Get(); }
    void SetProfile(PostProcessProfile* profile) { m_Profile = profile; }

private:
    ::Engine::Ref<PostProcessProfile> m_Profile;
};

}  // namespace Platform
