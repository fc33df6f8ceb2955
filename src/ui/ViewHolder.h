// ViewHolder: the root component of a Lua view template: its widgets in typed lists, filled when
// the template is authored or by binding the template's children by name.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace Engine
{
class Animator;
class Behaviour;
class Button;
class CanvasGroup;
class Component;
class GameObject;
class Image;
class InputField;
class Object;
class ParticleSystem;
class ParticleSystemRenderer;
class RawImage;
class RectTransform;
class RenderTexture;
class ScrollRect;
class Slider;
class Text;
class Toggle;
class Transform;
}  // namespace Engine

namespace Platform
{
class TextMeshProUGUI;
namespace Spine
{
class SkeletonGraphic;
}
}  // namespace Platform

class AnimatorStateInOutHandler;
class ResetSceneObject;
class UIDepth;
class UIScrollSingleNum;

namespace Script
{
class LuaEnv;
}

namespace KTOV_Lumen::Slot
{

class AnimatorController;
class FlowLightSequenceConfigCollection;
class HorizontalScroll;
class ProgressBar;
class SlotProgressBar;
class SpineController;
class UIFormattedInteger;
class UIScrollList;
class UITextShrinker;

// Lua reads each list as a fresh Lua-side list (LuaHelper's List of System.Object) of the
// entries, from position 0, destroyed ones as nil; assigning a list (or nil, for empty) replaces
// the holder's list, refusing an entry of the wrong type. Changing a list read earlier does not
// change the holder. The skeleton animations (a world-space skeleton this library has no class
// for yet) are held as components. The value
// curves are kept for the scene only: Lua has no curve class. Main thread only.
class ViewHolder : public ::Engine::ScriptBehaviour
{
public:
    template <class D>
    static void Describe(D& d);
    // Binds the lists' Lua properties (the Lua-side lists need the VM to be made).
    static void BindLuaLists(Script::LuaEnv& env);

    static constexpr const char* Parse_Prefix = "m_";
    std::vector<std::string> Parse_Seperater{"_"};

    std::vector<::Engine::Ref<::Engine::GameObject>> SceneObjects;
    std::vector<::Engine::Ref<::Engine::GameObject>> SceneObjectsEnabledOnFullyOpen;
    std::vector<::Engine::Ref<::Engine::Behaviour>> ComponentsEnabledOnFullyOpen;
    std::vector<::Engine::Ref<::Engine::Object>> Objects;
    std::vector<::Engine::Ref<::Engine::Button>> Buttons;
    std::vector<::Engine::Ref<::Engine::Toggle>> Toggles;
    std::vector<::Engine::Ref<::Engine::Text>> Texts;
    std::vector<::Engine::Ref<::Platform::TextMeshProUGUI>> RichTexts;
    std::vector<::Engine::Ref<::Engine::Image>> Images;
    std::vector<::Engine::Ref<::Engine::RawImage>> RawImages;
    std::vector<::Engine::Ref<::Engine::ScrollRect>> ScrollRects;
    std::vector<::Engine::Ref<::Engine::RectTransform>> RectTransforms;
    std::vector<::Engine::Ref<ProgressBar>> ProgressBars;
    std::vector<::Engine::Ref<::KTOV_Lumen::Slot::SlotProgressBar>> SlotProgressBar;
    std::vector<::Engine::Ref<HorizontalScroll>> HorizontalScrolls;
    std::vector<::Engine::Ref<UIFormattedInteger>> FormattedIntegers;
    std::vector<::Engine::Ref<::Engine::Slider>> Sliders;
    std::vector<::Engine::AnimationCurve> AnimationCurves;
    std::vector<::Engine::Ref<FlowLightSequenceConfigCollection>> FlowLightSequenceConfigCollections;
    std::vector<::Engine::Ref<::Engine::ParticleSystem>> ParticleSystems;
    std::vector<::Engine::Ref<::Engine::ParticleSystemRenderer>> ParticleSystemRenderers;
    std::vector<::Engine::Ref<UITextShrinker>> TextShrinkers;
    std::vector<::Engine::Ref<::Engine::CanvasGroup>> CanvasGroups;
    std::vector<::Engine::Ref<::AnimatorStateInOutHandler>> AnimatorInOutHandlers;
    std::vector<::Engine::Ref<::ResetSceneObject>> ResetSceneObjects;
    std::vector<::Engine::Ref<ViewHolder>> ViewHolders;
    std::vector<::Engine::Ref<::Platform::Spine::SkeletonGraphic>> SkeletonGraphics;
    std::vector<::Engine::Ref<::Engine::Component>> SkeletonAnimations;
    std::vector<::Engine::Ref<::UIScrollSingleNum>> ScrollSingleNums;
    std::vector<::Engine::Ref<::Engine::InputField>> InputFields;
    std::vector<::Engine::Ref<::Engine::Animator>> Animators;
    std::vector<::Engine::Ref<::Engine::RenderTexture>> RenderTextures;
    std::vector<::Engine::Ref<UIScrollList>> UIScrollLists;
    std::vector<::Engine::Ref<::UIDepth>> UIDepths;
    std::vector<::Engine::Ref<SpineController>> SpineControllers;
    std::vector<::Engine::Ref<AnimatorController>> AnimatorControllers;

    // Binds the children of uiroot in post-order (a child's subtree before the child), not
    // walking into a child that has a ViewHolder of its own. A child named "m_<kind>_<name>" is
    // bound under <kind>; lists are only appended to. Null logs an error and binds nothing.
    void ParseUI(::Engine::Transform* uiroot);
    // Appends the child's widget of that kind (an empty entry when the child lacks it); an
    // unknown kind, the empty one too, logs "[<kind>][<transform>] not exist!".
    void CreateComponmentData(const std::string& type, ::Engine::Transform* tf);
    // Puts each particle renderer one sorting order above its nearest canvas.
    void SetParticleSortingOrders();
    // Writes the view's Lua binding file (UIGenerator) from the named widget lists.
    void GeneratorUI();

protected:
    void Start() override;
    void OnDestroy() override;
};

}  // namespace KTOV_Lumen::Slot
