// MusicChannel: the recorded calls.
#include "kestrel/platform/MusicChannel.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

std::vector<MusicChannel::Call>& Recorded()
{
    static std::vector<MusicChannel::Call> s_Calls;
    return s_Calls;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join([] { Recorded().clear(); });

}  // namespace

void MusicChannel::PauseMusic(float fadeOut)
{
    Recorded().push_back({Op::Pause, fadeOut, {}, 0, 0, 0});
}

void MusicChannel::UnpauseMusic(float fadeIn)
{
    Recorded().push_back({Op::Unpause, fadeIn, {}, 0, 0, 0});
}

void MusicChannel::StopMusic(float fadeOut)
{
    Recorded().push_back({Op::Stop, fadeOut, {}, 0, 0, 0});
}

void MusicChannel::PlayMusic(const std::string& musicId, float volume, float delay, float startTime)
{
    Recorded().push_back({Op::Play, 0, musicId, volume, delay, startTime});
}

const std::vector<MusicChannel::Call>& MusicChannel::Calls()
{
    return Recorded();
}

void MusicChannel::ClearCalls()
{
    Recorded().clear();
}

}  // namespace Platform
