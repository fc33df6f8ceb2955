// AudioSource: Play is counted, nothing is heard headless.
#include "kestrel/engine/audio/AudioSource.h"

namespace Engine
{

void AudioSource::Play()
{
    ++m_PlayCount;
    m_IsPlaying = true;
}

}  // namespace Engine
