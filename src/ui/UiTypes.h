// UiTypes: the UI library's registration entry: safe-area adaption, canvas fitting, input
// blocking, sort depth, the launch bar and the skeletal-animation driver.
#pragma once

#include "ui/AvoidClick.h"
#include "ui/BlockTag.h"
#include "ui/CanvasScalerAdapter.h"
#include "ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "ui/ScreenSafeAreaAdaptionData.h"
#include "ui/ScreenSafeAreaAdaptionManager.h"
#include "ui/ScreenUiLuaBindings.h"
#include "ui/SlotProgressBar.h"
#include "ui/SlotUiLuaBindings.h"
#include "ui/SpineController.h"
#include "ui/UIBlockPool.h"
#include "ui/UIDepth.h"
#include "ui/UIImageWrap.h"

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
    r.Lua(&ScreenUiLuaBindings::Register);
    r.Lua(&SlotUiLuaBindings::Register);
}

}  // namespace KTOV_Lumen::Slot
