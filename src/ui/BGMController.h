// BGMController, BGMReplace: music switchers: one pauses the music while its object is enabled,
// the other plays a replacement music while enabled and the original once disabled.
#pragma once

#include <string>

#include "kestrel/engine/object/Coroutine.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

// Enabled: pauses the music (fade-out FadeOutTime); disabled: resumes it (fade-in FadeInTime).
class BGMController : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("FadeOutTime", &BGMController::FadeOutTime).Field("FadeInTime", &BGMController::FadeInTime);
    }

    float FadeOutTime = 0;
    float FadeInTime = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Enabled: stops the music with a fade of FadeOutTime and, that long after, plays ReplaceBGM.
// Disabled: drops a pending switch and plays OrginalBGM. FadeInTime is carried, not read.
class BGMReplace : public Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("FadeOutTime", &BGMReplace::FadeOutTime)
            .Field("FadeInTime", &BGMReplace::FadeInTime)
            .Field("ReplaceBGM", &BGMReplace::ReplaceBGM)
            .Field("OrginalBGM", &BGMReplace::OrginalBGM);
    }

    float FadeOutTime = 1;
    float FadeInTime = 1;
    std::string ReplaceBGM = "bgm_attack";
    std::string OrginalBGM = "bgm_game";
    Engine::CoroutineHandle fadeOutCoroutine;

    // Switches at once, now and at later enables (FadeOutTime becomes 0).
    void PlayBGM();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void CancelSwitch();
    Engine::Coroutine SwitchAfterFade();
};
