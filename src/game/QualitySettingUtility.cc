// QualitySettingUtility: each switch written straight to the engine's or the volume's settings.
#include "kestrel/game/QualitySettingUtility.h"

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/rendering/RenderSettings.h"
#include "kestrel/platform/PostProcessVolume.h"

// Walks from the scene object to its volume, profile and motion-blur settings, where a null at one
// step carries through to the single check below. The lookup is repeated on each call and nothing
// is cached, so a volume that appears later is picked up by the next call, while a call made
// before it exists is lost.
void QualitySettingUtility::SetMotionBlurActive(bool active, float angle, int count)
{
    const ::Engine::GameObject* object = ::Engine::GameObject::Find("PostProcessVolume");
    const auto* volume = object ? object->GetComponent<Platform::PostProcessVolume>() : nullptr;
    Platform::PostProcessProfile* profile = volume ? volume->profile() : nullptr;
    Platform::MotionBlur* blur = profile ? profile->motionBlur() : nullptr;
    if (blur == nullptr)
    {
        return;
    }
    blur->active = active;
    blur->shutterAngle = angle;
    blur->sampleCount = count;
}

void QualitySettingUtility::SetShadows(::Engine::ShadowQuality p)
{
    ::Engine::QualitySettings::SetShadows(p);
}

void QualitySettingUtility::SetMsaa(bool active)
{
    ::Engine::QualitySettings::SetAntiAliasing(active ? 2 : 0);
}

void QualitySettingUtility::SetFog(bool active)
{
    ::Engine::RenderSettings::SetFog(active);
}
