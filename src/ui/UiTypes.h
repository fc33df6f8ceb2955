// UiTypes: the UI library's registration entry: safe-area adaption, canvas fitting, input
// blocking, sort depth, the launch bar and the skeletal-animation driver.
#pragma once

#include "kestrel/ui/AvoidClick.h"
#include "kestrel/ui/BlockTag.h"
#include "kestrel/ui/CanvasScalerAdapter.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionData.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"
#include "kestrel/ui/ScreenUiLuaBindings.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "kestrel/ui/SlotUiLuaBindings.h"
#include "kestrel/ui/SpineController.h"
#include "kestrel/ui/UIBlockPool.h"
#include "kestrel/ui/UIDepth.h"
#include "kestrel/ui/UIImageWrap.h"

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
