// SlotUiLuaBindings: the class binder calls, one block per class.
#include "ui/SlotUiLuaBindings.h"

#include "engine/object/Object.h"
#include "platform/SkeletonGraphic.h"
#include "script/ClassBinder.h"
#include "script/EngineLuaBindings.h"
#include "script/LuaEnv.h"
#include "ui/SkeletonGraphicExtension.h"
#include "ui/SlotProgressBar.h"
#include "ui/SpineController.h"

namespace KTOV_Lumen::Slot
{

using Platform::Spine::SkeletonGraphic;
using Script::ClassBinder;

namespace
{

float PlayOn(SkeletonGraphic& graphic, const std::string& animationName, bool loop)
{
    return SkeletonGraphicExtension::PlaySpineAnimation(&graphic, animationName, loop);
}

}  // namespace

void SlotUiLuaBindings::Register(Script::LuaEnv& env)
{
    Script::EngineLuaBindings::Register(env);

    ClassBinder<SkeletonGraphic>(env, "Platform.Spine.SkeletonGraphic")
        .Base<::Engine::Object>()
        .Field("startingAnimation", &SkeletonGraphic::startingAnimation)
        .Field("startingLoop", &SkeletonGraphic::startingLoop)
        .Field("timeScale", &SkeletonGraphic::timeScale)
        .Method("PlaySpineAnimation", &PlayOn);

    ClassBinder<SkeletonGraphicExtension>(env, "KTOV_Lumen.Slot.SkeletonGraphicExtension")
        .Static("PlaySpineAnimation", &SkeletonGraphicExtension::PlaySpineAnimation);

    ClassBinder<SlotProgressBar>(env, "KTOV_Lumen.Slot.SlotProgressBar")
        .Base<::Engine::Object>()
        .Field("m_Progress", &SlotProgressBar::m_Progress)
        .Field("IsLaunchLoading", &SlotProgressBar::IsLaunchLoading)
        .Field("previousProgress", &SlotProgressBar::previousProgress)
        .Field("currentProgress", &SlotProgressBar::currentProgress)
        .Field("sliderWidth", &SlotProgressBar::sliderWidth)
        .Field("launchLogoPlayEnd", &SlotProgressBar::launchLogoPlayEnd)
        .Field("isLaunchFinished", &SlotProgressBar::isLaunchFinished)
        .Field("isLoadingFinished", &SlotProgressBar::isLoadingFinished)
        .Constant("MaxProgress", SlotProgressBar::MaxProgress)
        .Constant("LaunchFinishedProgress", SlotProgressBar::LaunchFinishedProgress)
        .Property(
            "OnLoadingFinishedCallback", +[](const SlotProgressBar&) { return nullptr; },
            +[](SlotProgressBar& b, std::function<void()> f) { b.OnLoadingFinishedCallback = std::move(f); })
        .Property("Progress", &SlotProgressBar::Progress, &SlotProgressBar::SetProgress)
        .Property("DisplayCoinsCount", &SlotProgressBar::DisplayCoinsCount)
        .Method("ForceSetProgress", &SlotProgressBar::ForceSetProgress)
        .Method("GetBarWidth", &SlotProgressBar::GetBarWidth)
        .Method("SetBarValue", &SlotProgressBar::SetBarValue)
        .Method("SetDecValue", &SlotProgressBar::SetDecValue)
        .Method("SetTipValue", &SlotProgressBar::SetTipValue)
        .Method("ForceSetCoins", &SlotProgressBar::ForceSetCoins)
        .Method("SetSliderWidth", &SlotProgressBar::SetSliderWidth)
        .Method("IsLoadingFinished", &SlotProgressBar::IsLoadingFinished)
        .Method("IsLaunchLoadingFinished", &SlotProgressBar::IsLaunchLoadingFinished);

    ClassBinder<SpineController>(env, "KTOV_Lumen.Slot.SpineController")
        .Base<::Engine::Object>()
        .Method("Play", &SpineController::Play)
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

}  // namespace KTOV_Lumen::Slot
