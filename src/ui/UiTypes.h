// UiTypes: the UI library's registration entry: safe-area adaption, canvas fitting, input
// blocking, sort depth, the number and progress displays and the skeletal-animation driver.
#pragma once

#include "ui/AvoidClick.h"
#include "ui/BlockTag.h"
#include "ui/CanvasScalerAdapter.h"
#include "ui/ProgressBar.h"
#include "ui/ProgressThumb.h"
#include "ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "ui/ScreenSafeAreaAdaptionData.h"
#include "ui/ScreenSafeAreaAdaptionManager.h"
#include "ui/ScreenUiLuaBindings.h"
#include "ui/SlotProgressBar.h"
#include "ui/SlotUiLuaBindings.h"
#include "ui/SpineController.h"
#include "ui/UIBlockPool.h"
#include "ui/UIDepth.h"
#include "ui/UIFormattedInteger.h"
#include "ui/UIImageWrap.h"
#include "ui/UIScrollSingleNum.h"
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
    r.Lua(&ScreenUiLuaBindings::Register);
    r.Lua(&SlotUiLuaBindings::Register);
}

}  // namespace KTOV_Lumen::Slot
