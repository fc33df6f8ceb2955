// UiTypes: the UI library's registration entry: safe-area adaption, canvas fitting, input
// blocking, pointer events, sort depth, the number and progress displays, the launch bar, and
// the window, animator and skeletal-animation drivers.
#pragma once

#include "kestrel/ui/AnimatorController.h"
#include "kestrel/ui/AnimatorListener.h"
#include "kestrel/ui/AvoidClick.h"
#include "kestrel/ui/BallMove.h"
#include "kestrel/ui/BgAdaption.h"
#include "kestrel/ui/BlockTag.h"
#include "kestrel/ui/CanvasAdapter.h"
#include "kestrel/ui/CanvasScalerAdapter.h"
#include "kestrel/ui/ClickBorderCheck.h"
#include "kestrel/ui/Hole.h"
#include "kestrel/ui/HoleImage.h"
#include "kestrel/ui/ProgressBar.h"
#include "kestrel/ui/ProgressThumb.h"
#include "kestrel/ui/ResetText.h"
#include "kestrel/ui/SafeAreaAdapter.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionData.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"
#include "kestrel/ui/ScreenUiLuaBindings.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "kestrel/ui/SlotUIEventTrigger.h"
#include "kestrel/ui/SlotUiLuaBindings.h"
#include "kestrel/ui/SlotWindowAnimator.h"
#include "kestrel/ui/SpineController.h"
#include "kestrel/ui/SuperBall.h"
#include "kestrel/ui/TestTreasureBorn.h"
#include "kestrel/ui/TestTreasureBornNew.h"
#include "kestrel/ui/TreasureChestClick.h"
#include "kestrel/ui/UIBlockPool.h"
#include "kestrel/ui/UIDepth.h"
#include "kestrel/ui/UIEventListener.h"
#include "kestrel/ui/UIEventTrigger.h"
#include "kestrel/ui/UIFormattedInteger.h"
#include "kestrel/ui/UIImageWrap.h"
#include "kestrel/ui/UIPortraitHelper.h"
#include "kestrel/ui/UIScaler.h"
#include "kestrel/ui/UIScrollSingleNum.h"
#include "kestrel/ui/UITextShrinker.h"
#include "kestrel/ui/VibrationController.h"

namespace KTOV_Lumen::Slot
{

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterUiTypes(R& r)
{
    r.template Asset<ScreenSafeAreaAdaptionConfigAsset>("ScreenSafeAreaAdaptionConfigAsset");
    r.template Component<ScreenSafeAreaAdaptionManager>("ScreenSafeAreaAdaptionManager");
    r.template Component<ScreenSafeAreaAdaptionData>("ScreenSafeAreaAdaptionData");
    r.template Component<CanvasScalerAdapter>("CanvasScalerAdapter");
    r.template Component<AvoidClick>("AvoidClick");
    r.template Component<UIBlockPool>("UIBlockPool");
    r.template Component<BlockTag>("BlockTag");
    r.template Component<UIImageWrap>("UIImageWrap");
    r.template Component<::UIDepth>("UIDepth");
    r.template Component<SlotProgressBar>("KTOV_Lumen.Slot.SlotProgressBar");
    r.template Component<SpineController>("KTOV_Lumen.Slot.SpineController");
    r.template Enum<UIFormattedIntegerStatus>(
        {{"Static", UIFormattedIntegerStatus::Static}, {"Changing", UIFormattedIntegerStatus::Changing}});
    r.template Component<UIFormattedInteger>("KTOV_Lumen.Slot.UIFormattedInteger");
    r.template Component<UITextShrinker>("KTOV_Lumen.Slot.UITextShrinker");
    r.template Component<::UIScrollSingleNum>("UIScrollSingleNum");
    r.template Component<ProgressBar>("KTOV_Lumen.Slot.ProgressBar");
    r.template Component<ProgressThumb>("KTOV_Lumen.Slot.ProgressThumb");
    r.template Component<SlotWindowAnimator>("KTOV_Lumen.Slot.SlotWindowAnimator");
    r.template Component<AnimatorController>("KTOV_Lumen.Slot.AnimatorController");
    r.template Component<AnimatorListener>("KTOV_Lumen.Slot.AnimatorListener");
    r.template Component<::SafeAreaAdapter>("SafeAreaAdapter");
    r.template Component<ClickBorderCheck>("KTOV_Lumen.Slot.ClickBorderCheck");
    r.template Component<Hole>("KTOV_Lumen.Slot.Hole");
    r.template Component<HoleImage>("KTOV_Lumen.Slot.HoleImage");
    r.template Component<::UIEventListener>("UIEventListener");
    r.template Component<::UISpecialEventListener>("UISpecialEventListener");
    r.template Component<UIEventTrigger>("KTOV_Lumen.Slot.UIEventTrigger");
    r.template Component<::UIEventTrigger>("UIEventTrigger");
    r.template Component<::ResetText>("ResetText");
    r.template Component<UIScaler>("KTOV_Lumen.Slot.UIScaler");
    r.template Component<BgAdaption>("KTOV_Lumen.Slot.BgAdaption");
    r.template Component<::CanvasAdapter>("CanvasAdapter");
    r.template Component<UIPortraitHelper>("KTOV_Lumen.Slot.UIPortraitHelper");
    r.template Component<::TreasureChestClick>("TreasureChestClick");
    r.template Component<BallMove>("KTOV_Lumen.Slot.BallMove");
    r.template Component<RAVazu::SuperBall>("RAVazu.SuperBall");
    r.template Component<Gullwing::RollingOrb::Vibration::VibrationController>(
        "Gullwing.RollingOrb.Vibration.VibrationController");
    r.template Component<::TestTreasureBornNew>("TestTreasureBornNew");
    r.template Component<::TestTreasureBorn>("TestTreasureBorn");
    r.Lua(&ScreenUiLuaBindings::Register);
    r.Lua(&SlotUiLuaBindings::Register);
}

}  // namespace KTOV_Lumen::Slot
