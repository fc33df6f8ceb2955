// TrackAsset: one track of a timeline, with the time span its clips cover.
#pragma once

#include <string>

#include "kestrel/engine/object/Object.h"

namespace Platform
{

// Stands for the timeline package's track base; AudioTrack is the audio kind. Clips are reduced
// to the span they cover. Owned by its timeline.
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

private:
    double m_Start;
    double m_End;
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
