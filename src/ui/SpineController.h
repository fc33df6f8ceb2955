// SpineController: wraps a UI skeleton graphic for Lua: play by name with per-animation event
// callbacks, skins, attachments, colour, time scale and pose reset.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Platform::Spine
{
class SkeletonGraphic;
}

namespace KTOV_Lumen::Slot
{

// Takes the skeleton graphic on its own object when created. Failures of Play are reported on the
// engine's error log with the result -1; the other operations skip a missing graphic or skeleton.
// Main thread only.
class SpineController : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Method("Play", &SpineController::Play)
            .Method("AddEventByAniName", &SpineController::AddEventByAniName)
            .Method("RemoveEventByAniName", &SpineController::RemoveEventByAniName)
            .Method("RemoveAllEvent", &SpineController::RemoveAllEvent)
            .Method("SetSkin", &SpineController::SetSkin)
            .Method(
                "SetColor",
                +[](SpineController& c, float r, float g, float b, float a) {
                    c.SetColor({r, g, b, a});
                })
            .Method("SetTimeScale", &SpineController::SetTimeScale)
            .Method("SetSpineActive", &SpineController::SetSpineActive)
            .Method("SetAttachment", &SpineController::SetAttachment)
            .Method("ResetAnimationPose", &SpineController::ResetAnimationPose)
            .Method("ClearAnimationTrack", &SpineController::ClearAnimationTrack);
    }

    // Receives a skeletal-animation event's name and float value.
    using AnimationEvent = std::function<void(const std::string&, float)>;

    ::Engine::Ref<Platform::Spine::SkeletonGraphic> m_SkeletonGraphic;
    std::map<std::string, AnimationEvent> animationEventMap;

    // Plays the animation on track 0 and returns its duration, or -1 (error entry) without a name
    // or graphic, without skeleton data, or for an animation the data lacks. A callback mapped to
    // the name now receives the user events of this play.
    float Play(const std::optional<std::string>& aniName, bool loop);

    // A name already present fails with ArgumentException; the first callback stays.
    void AddEventByAniName(const std::string& animationName, AnimationEvent evnet);
    void RemoveEventByAniName(const std::string& animationName);
    void RemoveAllEvent();

    // Sets the skin (the runtime's ArgumentException for an unknown one), then the setup pose.
    void SetSkin(const std::string& skins);
    void SetColor(const ::Engine::Color& color);
    void SetTimeScale(float scale);
    // Enables or disables the graphic component; the object stays active.
    void SetSpineActive(bool active);
    void SetAttachment(const std::string& slotName, const std::string& attachName);
    void ResetAnimationPose();
    void ClearAnimationTrack();

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace KTOV_Lumen::Slot
