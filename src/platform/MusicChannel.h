// MusicChannel: the audio toolkit's music channel, which plays music items by name; headless it
// records the calls.
#pragma once

#include <string>
#include <vector>

namespace Platform
{

// Stands for the music calls of the audio toolkit. Nothing sounds: each call is kept, in order,
// so callers and tests read back what would play. Cleared with the engine's global state.
// Main thread only.
class MusicChannel
{
public:
    enum class Op
    {
        Pause,
        Unpause,
        Stop,
        Play,
    };

    struct Call
    {
        Op op;
        // Pause, Stop: the fade-out; Unpause: the fade-in; Play: 0.
        float fadeTime = 0;
        // Play only.
        std::string musicId;
        float volume = 0;
        float delay = 0;
        float startTime = 0;
    };

    MusicChannel() = delete;

    static void PauseMusic(float fadeOut);
    static void UnpauseMusic(float fadeIn);
    static void StopMusic(float fadeOut);
    static void PlayMusic(const std::string& musicId, float volume, float delay, float startTime);

    static const std::vector<Call>& Calls();
    static void ClearCalls();
};

}  // namespace Platform
