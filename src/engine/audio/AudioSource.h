// AudioSource: plays a sound on an object; headless it records that it played.
#pragma once

#include "kestrel/engine/object/Behaviour.h"

namespace Engine
{

// Stands for the engine's audio source. Nothing is heard headless: Play counts and marks the
// source as playing until Stop.
class AudioSource : public Behaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
        d.Field("m_Loop", &AudioSource::m_Loop)
            .Field("m_Volume", &AudioSource::m_Volume)
            .Field("m_Mute", &AudioSource::m_Mute);
    }

    AudioSource() = default;

    void Play();
    void Stop() { m_IsPlaying = false; }
    bool isPlaying() const { return m_IsPlaying; }
    int playCount() const { return m_PlayCount; }

    bool loop() const { return m_Loop; }
    void SetLoop(bool value) { m_Loop = value; }
    float volume() const { return m_Volume; }
    void SetVolume(float value) { m_Volume = value; }
    bool mute() const { return m_Mute; }
    void SetMute(bool value) { m_Mute = value; }

private:
    bool m_IsPlaying = false;
    int m_PlayCount = 0;
    bool m_Loop = false;
    float m_Volume = 1;
    bool m_Mute = false;
};

}  // namespace Engine
