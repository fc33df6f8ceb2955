// PlayableDirector: playing state over the graph it owns.
#include "kestrel/engine/playables/PlayableDirector.h"

namespace Engine
{

double PlayableDirector::duration() const
{
    const PlayableAsset* asset = m_PlayableAsset.Get();
    return asset ? asset->duration() : 0;
}

void PlayableDirector::Play()
{
    if (!m_Graph.IsValid())
    {
        m_Graph.Build();
    }
    m_State = PlayState::Playing;
}

void PlayableDirector::Stop()
{
    m_Graph.Destroy();
    m_State = PlayState::Paused;
}

}  // namespace Engine
