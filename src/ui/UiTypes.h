// UiTypes: the UI library's registration entry: safe-area adaption, canvas fitting, input
// blocking, pointer events, sort depth, the number and progress displays, the launch bar, the
// window, animator and skeletal-animation drivers, and the coin flights, particles and tap effects.
// blocking, pointer events, sort depth, the number and progress displays, the launch bar,
// the window, animator and skeletal-animation drivers, and view binding.
#pragma once

#include <type_traits>

#include "kestrel/engine/object/SceneTypeRegistrar.h"
// blocking, pointer events, sort depth, the number and progress displays, the launch bar, and
// the window, animator and skeletal-animation drivers, buttons, toggles and sprite sets, view
// reset, and the animation, timeline, music and line helpers.
#pragma once

#include "kestrel/ui/AlignTarget.h"
#include "kestrel/ui/AnimatorController.h"
#include "kestrel/ui/AnimatorListener.h"
#include "kestrel/ui/AnimatorStateInOutHandler.h"
#include "kestrel/ui/AvoidClick.h"
#include "kestrel/ui/BGMController.h"
#include "kestrel/ui/BallMove.h"
#include "kestrel/ui/BezierWalkerWithTimeExtended.h"
#include "kestrel/ui/BgAdaption.h"
#include "kestrel/ui/BlockTag.h"
#include "kestrel/ui/ButtonAnimation.h"
#include "kestrel/ui/ButtonSprite.h"
#include "kestrel/ui/CanvasAdapter.h"
#include "kestrel/ui/CanvasScalerAdapter.h"
#include "kestrel/ui/ClickBorderCheck.h"
#include "kestrel/ui/CoinCollectionController.h"
#include "kestrel/ui/CycleScroll.h"
#include "kestrel/ui/DrawLine.h"
#include "kestrel/ui/FlyAnimation.h"
#include "kestrel/ui/FlyAnimationController.h"
#include "kestrel/ui/Hole.h"
#include "kestrel/ui/HoleImage.h"
#include "kestrel/ui/HorizontalScroll.h"
#include "kestrel/ui/ImageGradualChange.h"
#include "kestrel/ui/ImageOutline.h"
#include "kestrel/ui/ImageToggle.h"
#include "kestrel/ui/MergeMesh.h"
#include "kestrel/ui/MultipleSpriteAsset.h"
#include "kestrel/ui/NavigationPoint.h"
#include "kestrel/ui/ParticleConstrainer.h"
#include "kestrel/ui/ParticleSystemSortingOrder.h"
#include "kestrel/ui/ParticlesFollower.h"
#include "kestrel/ui/PlaneArea.h"
#include "kestrel/ui/PointData.h"
#include "kestrel/ui/ProgressBar.h"
#include "kestrel/ui/ProgressThumb.h"
#include "kestrel/ui/Range.h"
#include "kestrel/ui/ResetBezierPoint.h"
#include "kestrel/ui/ResetSceneObject.h"
#include "kestrel/ui/ResetText.h"
#include "kestrel/ui/Rotate.h"
#include "kestrel/ui/SafeAreaAdapter.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionConfigAsset.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionData.h"
#include "kestrel/ui/ScreenSafeAreaAdaptionManager.h"
#include "kestrel/ui/ScreenTapFX.h"
#include "kestrel/ui/ScreenUiLuaBindings.h"
#include "kestrel/ui/SignalSender.h"
#include "kestrel/ui/SlotConfigTypes.h"
#include "kestrel/ui/SlotNeedle.h"
#include "kestrel/ui/SlotProgressBar.h"
#include "kestrel/ui/SlotUIEventTrigger.h"
#include "kestrel/ui/SlotUiLuaBindings.h"
#include "kestrel/ui/SlotWindowAnimator.h"
#include "kestrel/ui/SpineController.h"
#include "kestrel/ui/StateInOutBehavior.h"
#include "kestrel/ui/SuperBall.h"
#include "kestrel/ui/SwitchImage.h"
#include "kestrel/ui/TestTreasureBorn.h"
#include "kestrel/ui/TestTreasureBornNew.h"
#include "kestrel/ui/TextSpacing.h"
#include "kestrel/ui/TreasureChestClick.h"
#include "kestrel/ui/UIBlockPool.h"
#include "kestrel/ui/UIComponmentData.h"
#include "kestrel/ui/UICustomText3Gradient.h"
#include "kestrel/ui/UICustomTextGradient.h"
#include "kestrel/ui/UIDepth.h"
#include "kestrel/ui/UIEventListener.h"
#include "kestrel/ui/UIEventTrigger.h"
#include "kestrel/ui/UIFormattedInteger.h"
#include "kestrel/ui/UIImageWrap.h"
#include "kestrel/ui/UILoopScrollView.h"
#include "kestrel/ui/UIPaylineGenerator.h"
#include "kestrel/ui/UIPaylineRenderer.h"
#include "kestrel/ui/UIPaylines.h"
#include "kestrel/ui/UIPortraitHelper.h"
#include "kestrel/ui/UIScaler.h"
#include "kestrel/ui/UIScrollList.h"
#include "kestrel/ui/UIScrollSingleNum.h"
#include "kestrel/ui/UITemplateRef.h"
#include "kestrel/ui/UITextShrinker.h"
#include "kestrel/ui/UIToggle.h"
#include "kestrel/ui/UIVerticalLoopScrollView.h"
#include "kestrel/ui/VibrationController.h"
#include "kestrel/ui/ViewHolder.h"

namespace Engine
{
// Lists the UI library's types once, in a function template over the registrar, so the scene type
// registry and the Lua VMs are given the same types in the same order. Each entry hands the
// registrar a C++ type, in many cases with a registered name, and the call used (Asset, Component,
// Enum or Class) tells which kind it is. Two helper functions add further types to the same
// registrar, and the Lua calls pass binding functions in place of types. Members are not listed
// here: the classes describe their own in a static Describe template.
class SceneTypeRegistrar;
}
namespace Script
{
// A forward declaration is enough for the reference in the extern declaration at the end.
// UiTypes.Lua.cc includes the full class before it instantiates the function, because the calls in
// the body need it.
class LuaTypeRegistrar;
}

namespace KTOV_Lumen::Slot
{

// See engine/object/SceneTypeRegistrar.h.
template <class R>
void RegisterUiTypes(R& r)
{
    // The word "template" is required after "r." because r's type depends on R; without it the "<"
    // would parse as less-than. The string is the registered name, written out by hand, so
    // renaming the C++ class does not change it and editing the string does not touch the class.
    r.template Asset<ScreenSafeAreaAdaptionConfigAsset>("ScreenSafeAreaAdaptionConfigAsset");
    r.template Component<ScreenSafeAreaAdaptionManager>("ScreenSafeAreaAdaptionManager");
    r.template Component<ScreenSafeAreaAdaptionData>("ScreenSafeAreaAdaptionData");
    r.template Component<CanvasScalerAdapter>("CanvasScalerAdapter");
    r.template Component<AvoidClick>("AvoidClick");
    r.template Component<UIBlockPool>("UIBlockPool");
    r.template Component<BlockTag>("BlockTag");
    r.template Component<UIImageWrap>("UIImageWrap");
    // The leading "::" picks the class at global scope. Names without it are looked up in
    // KTOV_Lumen::Slot first and then outwards, so a class of the same name in the namespace would
    // win.
    r.template Component<::UIDepth>("UIDepth");
    r.template Component<SlotProgressBar>("KTOV_Lumen.Slot.SlotProgressBar");
    r.template Component<SpineController>("KTOV_Lumen.Slot.SpineController");
    // An enum is passed as pairs of text and value, with no name of its own. The list is not
    // derived from the enum, so a new enumerator must be added here by hand to be registered.
    r.template Enum<UIFormattedIntegerStatus>(
        {{"Static", UIFormattedIntegerStatus::Static}, {"Changing", UIFormattedIntegerStatus::Changing}});
    r.template Component<UIFormattedInteger>("KTOV_Lumen.Slot.UIFormattedInteger");
    // The string covers the type alone. The five fields and the Refresh method come from
    // UITextShrinker::Describe, so a new member is added there and this entry stays as it is.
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
    // No include above bears this class's name, so it arrives through a header named after
    // something else. The same holds for AnimatorAutoUpdate, BGMReplace, Autorotate and MeshSave
    // further down.
    r.template Component<::UISpecialEventListener>("UISpecialEventListener");
    // Two classes share the short name UIEventTrigger. This one is found from inside the namespace
    // and has the dotted name.
    r.template Component<UIEventTrigger>("KTOV_Lumen.Slot.UIEventTrigger");
    // The "::" is essential here: without it this entry would name the same class as the one
    // above, and the global UIEventTrigger would be left out. The differing strings keep the two
    // apart once registered.
    r.template Component<::UIEventTrigger>("UIEventTrigger");
    r.template Component<::ResetText>("ResetText");
    r.template Component<UIScaler>("KTOV_Lumen.Slot.UIScaler");
    r.template Component<BgAdaption>("KTOV_Lumen.Slot.BgAdaption");
    r.template Component<::CanvasAdapter>("CanvasAdapter");
    r.template Component<UIPortraitHelper>("KTOV_Lumen.Slot.UIPortraitHelper");
    r.template Component<CycleScroll>("KTOV_Lumen.Slot.CycleScroll");
    r.template Component<NavigationPoint>("KTOV_Lumen.Slot.NavigationPoint");
    r.template Component<SwitchImage>("KTOV_Lumen.Slot.SwitchImage");
    // As with the enum above, the texts are tied to the enumerators by hand: "Open" stands for
    // ScrollStatus::Open whatever its number is, so reordering the enum does not disturb the
    // pairs.
    r.template Enum<ScrollStatus>(
        {{"Static", ScrollStatus::Static}, {"Open", ScrollStatus::Open}, {"Close", ScrollStatus::Close}});
    r.template Component<HorizontalScroll>("KTOV_Lumen.Slot.HorizontalScroll");
    r.template Component<UIScrollList>("KTOV_Lumen.Slot.UIScrollList");
    r.template Component<::UIVerticalLoopScrollView>("UIVerticalLoopScrollView");
    r.template Component<::UILoopScrollView>("UILoopScrollView");
    r.template Component<UIPaylineRenderer>("KTOV_Lumen.Slot.UIPaylineRenderer");
    r.template Component<UIPaylines>("KTOV_Lumen.Slot.UIPaylines");
    r.template Component<UIPaylineGenerator>("KTOV_Lumen.Slot.UIPaylineGenerator");
    r.template Component<UICustomText3Gradient>("KTOV_Lumen.Slot.UICustomText3Gradient");
    r.template Component<UICustomTextGradient>("KTOV_Lumen.Slot.UICustomTextGradient");
    r.template Component<::TextSpacing>("TextSpacing");
    r.template Component<::ImageOutline>("ImageOutline");
    r.template Component<ImageGradualChange>("KTOV_Lumen.Slot.ImageGradualChange");
    r.template Component<::FlyAnimation>("FlyAnimation");
    r.template Component<::FlyAnimationController>("FlyAnimationController");
    r.template Component<CoinCollectionController>("KTOV_Lumen.Slot.CoinCollectionController");
    r.template Component<ParticlesFollower>("KTOV_Lumen.Slot.ParticlesFollower");
    r.template Component<ResetBezierPoint>("KTOV_Lumen.Slot.ResetBezierPoint");
    r.template Component<BezierWalkerWithTimeExtended>("KTOV_Lumen.Slot.BezierWalkerWithTimeExtended");
    r.template Component<ParticleConstrainer>("KTOV_Lumen.Slot.ParticleConstrainer");
    r.template Component<ParticleSystemSortingOrder>("KTOV_Lumen.Slot.ParticleSystemSortingOrder");
    // The type and the scope around it share one name, so it appears twice both in the C++ name
    // and in the registered one.
    r.template Component<ScreenTapFX::ScreenTapFX>("KTOV_Lumen.Slot.ScreenTapFX.ScreenTapFX");
    r.template Component<::SlotNeedle>("SlotNeedle");
    // Passes the same registrar on, so the types added there reach whichever registry this call is
    // filling. It needs to accept both registrars, like this function.
    RegisterSlotConfigTypes(r);
    r.template Component<::ButtonAnimation>("ButtonAnimation");
    r.template Component<::ButtonSprite>("ButtonSprite");
    // BTN_TYPE is nested in ButtonSprite, so it is written with the class's full qualification,
    // both as the type and in each value.
    r.template Enum<::ButtonSprite::BTN_TYPE>(
        {{"DEFAULT", ::ButtonSprite::BTN_TYPE::DEFAULT}, {"NORMAL", ::ButtonSprite::BTN_TYPE::NORMAL}});
    r.template Component<ImageToggle>("KTOV_Lumen.Slot.ImageToggle");
    // UIToggle's Describe names Engine::Toggle as its base and adds its two object fields. No
    // entry in this function registers that base.
    r.template Component<UIToggle>("KTOV_Lumen.Slot.UIToggle");
    r.template Asset<MultipleSpriteAsset>("MultipleSpriteAsset");
    r.template Component<::ResetSceneObject>("ResetSceneObject");
    r.template Component<::AnimatorStateInOutHandler>("AnimatorStateInOutHandler");
    r.template Component<::AnimatorAutoUpdate>("AnimatorAutoUpdate");
    r.template Component<::BGMController>("BGMController");
    r.template Component<::BGMReplace>("BGMReplace");
    r.template Component<::Rotate>("Rotate");
    r.template Component<::Autorotate>("Autorotate");
    r.template Component<::DrawLine>("DrawLine");
    r.template Component<::SignalSender>("SignalSender");
    r.template Component<::MergeMesh>("MergeMesh");
    r.template Component<::MeshSave>("MeshSave");
    // These four go in through Class, which takes no name string, unlike the assets and components
    // around them.
    r.template Class<::Range>();
    r.template Class<::AlignTarget>();
    r.template Class<::PlaneArea>();
    r.template Class<::PointData>();
    // A second helper on the same registrar, called like RegisterSlotConfigTypes.
    RegisterComponmentTypes(r);
    // UITemplateRef derives from ScriptableObject, so it is registered as an asset; ViewHolder
    // below is a ScriptBehaviour and goes in as a component.
    r.template Asset<UITemplateRef>("KTOV_Lumen.Slot.UITemplateRef");
    r.template Component<ViewHolder>("KTOV_Lumen.Slot.ViewHolder");
    // Passes a function that takes the Lua environment. It adds a getter and a setter for each of
    // ViewHolder's reference lists, which convert between vectors of references and Lua-side
    // lists.
    r.Lua(&ViewHolder::BindLuaLists);
    r.template Component<::TreasureChestClick>("TreasureChestClick");
    r.template Component<BallMove>("KTOV_Lumen.Slot.BallMove");
    // SuperBall lives in a namespace outside KTOV_Lumen. The registered name follows the C++ one
    // with dots for "::", as it does for VibrationController below.
    r.template Component<RAVazu::SuperBall>("RAVazu.SuperBall");
    r.template Component<Gullwing::RollingOrb::Vibration::VibrationController>(
        "Gullwing.RollingOrb.Vibration.VibrationController");
    r.template Component<::TestTreasureBornNew>("TestTreasureBornNew");
    r.template Component<::TestTreasureBorn>("TestTreasureBorn");
    // The last two entries pass functions, like BindLuaLists above, and come after the types named
    // in this function. A binding that builds on one of those types belongs down here with them.
    r.Lua(&ScreenUiLuaBindings::Register);
    r.Lua(&SlotUiLuaBindings::Register);
}

// The two registrars' forms are compiled once, in UiTypes.Scene.cc and UiTypes.Lua.cc: each is
// large, and every file that registers the UI would otherwise compile its own copy.
extern template void RegisterUiTypes<::Engine::SceneTypeRegistrar>(::Engine::SceneTypeRegistrar&);
// An extern declaration stops other files from instantiating this form, so one explicit
// instantiation must exist in the program or linking fails. A third kind of registrar would work
// without either line, at the cost of a copy compiled in each file that uses it.
extern template void RegisterUiTypes<::Script::LuaTypeRegistrar>(::Script::LuaTypeRegistrar&);

}  // namespace KTOV_Lumen::Slot
