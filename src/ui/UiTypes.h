// UiTypes: the UI library's registration entry: safe-area adaption, canvas fitting, input
// blocking, pointer events, sort depth, the number and progress displays, the launch bar, and
// the window, animator and skeletal-animation drivers.
#pragma once

#include "ui/AnimatorController.h"
#include "ui/AnimatorListener.h"
#include "ui/AvoidClick.h"
#include "ui/BgAdaption.h"
#include "ui/BlockTag.h"
#include "ui/CanvasAdapter.h"
#include "ui/CanvasScalerAdapter.h"
#include "ui/ClickBorderCheck.h"
#include "ui/Hole.h"
#include "ui/HoleImage.h"
#include "ui/ProgressBar.h"
#include "ui/ProgressThumb.h"
#include "ui/ResetText.h"
#include "ui/SafeAreaAdapter.h"
#include "ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "ui/ScreenSafeAreaAdaptionData.h"
#include "ui/ScreenSafeAreaAdaptionManager.h"
#include "ui/ScreenUiLuaBindings.h"
#include "ui/SlotProgressBar.h"
#include "ui/SlotUIEventTrigger.h"
#include "ui/SlotUiLuaBindings.h"
#include "ui/SlotWindowAnimator.h"
#include "ui/SpineController.h"
#include "ui/UIBlockPool.h"
#include "ui/UIDepth.h"
#include "ui/UIEventListener.h"
#include "ui/UIEventTrigger.h"
#include "ui/UIFormattedInteger.h"
#include "ui/UIImageWrap.h"
#include "ui/UIPortraitHelper.h"
#include "ui/UIScaler.h"
#include "ui/UIScrollSingleNum.h"
#include "ui/UISpecialEventListener.h"
#include "ui/UITextShrinker.h"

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
    r.Lua(&ScreenUiLuaBindings::Register);
    r.Lua(&SlotUiLuaBindings::Register);
}

}  // namespace KTOV_Lumen::Slot
