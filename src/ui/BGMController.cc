// BGMController, BGMReplace: the calls on the music channel.
#include "kestrel/ui/BGMController.h"

#include "kestrel/platform/MusicChannel.h"

// Ties the music channel to components being enabled and disabled. BGMReplace fades the current
// music out and leaves the start of the new one to a coroutine, whose handle in fadeOutCoroutine
// is valid only while that switch is waiting.
void BGMController::OnEnable()
{
    Platform::MusicChannel::PauseMusic(FadeOutTime);
}

void BGMController::OnDisable()
{
    Platform::MusicChannel::UnpauseMusic(FadeInTime);
}

void BGMReplace::CancelSwitch()
{
    if (fadeOutCoroutine.IsValid())
    {
        StopCoroutine(fadeOutCoroutine);
        fadeOutCoroutine = {};
    }
}

Engine::Coroutine BGMReplace::SwitchAfterFade()
{
    co_await Engine::WaitForSeconds{FadeOutTime};
    // The wait is over, so a later CancelSwitch must not try to stop this coroutine.
    fadeOutCoroutine = {};
    Platform::MusicChannel::StopMusic(0);
    Platform::MusicChannel::PlayMusic(ReplaceBGM, 1, 0, 0);
}

void BGMReplace::OnEnable()
{
    Platform::MusicChannel::StopMusic(FadeOutTime);
    CancelSwitch();
    fadeOutCoroutine = StartCoroutine(SwitchAfterFade());
}

void BGMReplace::PlayBGM()
{
    CancelSwitch();
    FadeOutTime = 0;
    Platform::MusicChannel::StopMusic(0);
    Platform::MusicChannel::PlayMusic(ReplaceBGM, 1, 0, 0);
}

void BGMReplace::OnDisable()
{
    // Comes first, or a switch still waiting could start ReplaceBGM over the original music.
    CancelSwitch();
    Platform::MusicChannel::PlayMusic(OrginalBGM, 1, 0, 0);
}
