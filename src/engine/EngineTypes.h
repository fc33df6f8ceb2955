// EngineTypes: the engine's registration entry: its components, data asset base and the classes
// scripts reach.
#pragma once

#include "kestrel/engine/assets/ScriptableObject.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/audio/AudioSource.h"
#include "kestrel/engine/device/ScreenOrientation.h"
#include "kestrel/engine/gui/GUISkin.h"
#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/math/Bounds.h"
#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Mathf.h"
#include "kestrel/engine/math/Matrix4x4.h"
#include "kestrel/engine/math/Plane.h"
#include "kestrel/engine/math/Quaternion.h"
#include "kestrel/engine/math/Ray.h"
#include "kestrel/engine/math/Rect.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/math/Vector3.h"
#include "kestrel/engine/math/Vector4.h"
#include "kestrel/engine/object/Behaviour.h"
#include "kestrel/engine/object/Component.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Object.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Space.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/physics/BoxCollider.h"
#include "kestrel/engine/physics/BoxCollider2D.h"
#include "kestrel/engine/physics/Collision2D.h"
#include "kestrel/engine/physics/ForceMode2D.h"
#include "kestrel/engine/physics/LayerMask.h"
#include "kestrel/engine/physics/MeshCollider.h"
#include "kestrel/engine/physics/PhysicMaterial.h"
#include "kestrel/engine/physics/Physics.h"
#include "kestrel/engine/physics/RaycastHit.h"
#include "kestrel/engine/physics/Rigidbody.h"
#include "kestrel/engine/physics/Rigidbody2D.h"
#include "kestrel/engine/physics/SphereCollider.h"
#include "kestrel/engine/playables/PlayableAsset.h"
#include "kestrel/engine/playables/PlayableDirector.h"
#include "kestrel/engine/rendering/AnimationClip.h"
#include "kestrel/engine/rendering/Animator.h"
#include "kestrel/engine/rendering/AnimatorStateInfo.h"
#include "kestrel/engine/rendering/Camera.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/rendering/LineRenderer.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/rendering/Mesh.h"
#include "kestrel/engine/rendering/MeshFilter.h"
#include "kestrel/engine/rendering/MeshRenderer.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/engine/rendering/ParticleSystemRenderer.h"
#include "kestrel/engine/rendering/QualitySettings.h"
#include "kestrel/engine/rendering/RenderTexture.h"
#include "kestrel/engine/rendering/SkinnedMeshRenderer.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/SpriteRenderer.h"
#include "kestrel/engine/rendering/StateMachineBehaviour.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/Button.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/engine/ui/CanvasGroup.h"
#include "kestrel/engine/ui/CanvasScaler.h"
#include "kestrel/engine/ui/Dropdown.h"
#include "kestrel/engine/ui/EventSystem.h"
#include "kestrel/engine/ui/EventTrigger.h"
#include "kestrel/engine/ui/GraphicRaycaster.h"
#include "kestrel/engine/ui/Image.h"
#include "kestrel/engine/ui/InputField.h"
#include "kestrel/engine/ui/Mask.h"
#include "kestrel/engine/ui/PointerEventData.h"
#include "kestrel/engine/ui/RawImage.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/ScrollRect.h"
#include "kestrel/engine/ui/Shadow.h"
#include "kestrel/engine/ui/Slider.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/engine/ui/Toggle.h"

namespace Engine
{

// The type registry runs this for itself on its first lookup, so scene files can always place
// the engine's own components; the script layer runs it for each VM (see SceneTypeRegistrar.h).
template <class R>
void RegisterEngineTypes(R& r)
{
    // The registrar's type is a template parameter, so the word template must precede a member
    // called with explicit type arguments; without it the < would parse as less-than. A registrar
    // must offer Class, Component, Asset and Enum, since the compiler checks these calls when it
    // instantiates the function for it.
    r.template Class<Object>();
    r.template Class<GameObject>();
    r.template Class<Component>();
    r.template Class<Behaviour>();
    r.template Class<ScriptBehaviour>();
    // Component takes a string where Class above takes none. The string is independent of the C++
    // identifier, so renaming a class keeps its registered name until the string is edited too.
    // TypeRegistry::Register refuses Transform at compile time, so a registrar that forwards
    // Component calls there has to treat this one separately.
    r.template Component<Transform>("Transform");

    // For a registrar that forwards to TypeRegistry::Register, the same class under the same name
    // returns the existing entry, but a name held by another class throws. A line copied to add a
    // component therefore needs its own string as well as its own type.
    r.template Component<RectTransform>("RectTransform");
    r.template Component<Canvas>("Canvas");
    r.template Component<CanvasGroup>("CanvasGroup");
    r.template Component<GraphicRaycaster>("GraphicRaycaster");
    r.template Component<CanvasScaler>("CanvasScaler");
    r.template Component<MeshFilter>("MeshFilter");
    r.template Component<MeshRenderer>("MeshRenderer");
    r.template Component<SpriteRenderer>("SpriteRenderer");
    r.template Component<LineRenderer>("LineRenderer");
    r.template Component<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.template Component<ParticleSystemRenderer>("ParticleSystemRenderer");
    r.template Component<ParticleSystem>("ParticleSystem");
    r.template Component<Image>("Image");
    r.template Component<RawImage>("RawImage");
    r.template Component<Text>("Text");
    r.template Component<Slider>("Slider");
    r.template Component<Button>("Button");
    r.template Component<Toggle>("Toggle");
    r.template Component<Dropdown>("Dropdown");
    r.template Component<InputField>("InputField");
    r.template Component<EventSystem>("EventSystem");
    r.template Component<EventTrigger>("EventTrigger");
    r.template Component<Mask>("Mask");
    r.template Component<ScrollRect>("ScrollRect");
    r.template Component<Shadow>("Shadow");
    // BaseEventData and RaycastResult have no include of their own above; another header brings
    // them in. Names that do not depend on the template parameter are looked up where the template
    // is defined, so losing that header breaks a file that includes this one even if it never
    // calls the function.
    r.template Class<BaseEventData>();
    r.template Class<PointerEventData>();
    r.template Class<RaycastResult>();
    r.template Component<Animator>("Animator");
    r.template Component<AudioSource>("AudioSource");
    r.template Component<Camera>("Camera");
    r.template Component<BoxCollider>("BoxCollider");
    r.template Component<SphereCollider>("SphereCollider");
    r.template Component<MeshCollider>("MeshCollider");
    r.template Component<Rigidbody>("Rigidbody");
    r.template Component<BoxCollider2D>("BoxCollider2D");
    r.template Component<Rigidbody2D>("Rigidbody2D");
    r.template Class<Collision2D>();
    r.template Component<PlayableDirector>("PlayableDirector");
    r.template Class<Physics>();
    r.template Class<RaycastHit>();
    r.template Class<LayerMask>();

    r.template Class<ScriptableObject>();
    // The one Asset call: it passes a name string as Component does, while the types around it go
    // through Class with the type alone.
    r.template Asset<GUISkin>("GUISkin");
    r.template Class<TextAsset>();
    r.template Class<Texture2D>();
    r.template Class<RenderTexture>();
    r.template Class<PlayableAsset>();
    r.template Class<PhysicMaterial>();
    r.template Class<Sprite>();
    r.template Class<Font>();
    r.template Class<Mesh>();
    r.template Class<Material>();
    r.template Class<AnimationClip>();
    // No include above carries this name either; the class arrives through another header, which
    // matters when trimming the list.
    r.template Class<RuntimeAnimatorController>();
    r.template Class<AnimatorStateInfo>();
    r.template Class<StateMachineBehaviour>();

    // The math types: the script layer holds them by value, with their operators and members.
    r.template Class<Vector2>();
    // These calls pass no callback, unlike Color and AnimationCurve below, so the members must
    // come from the registrar or the types themselves; nothing in this function lists them.
    r.template Class<Vector3>();
    r.template Class<Vector4>();
    r.template Class<Quaternion>();
    r.template Class<Matrix4x4>();
    r.template Class<Bounds>();
    r.template Class<Ray>();
    r.template Class<Plane>();
    r.template Class<Rect>();
    r.template Class<Mathf>();
    // A copy in Lua, with its fields.
    r.template Class<Color>(
        [](auto& d)
        {
            // The lambda's parameter is auto, so its type is dependent and each Constructor call
            // needs the word template again. Two argument lists are declared here: none, and
            // exactly four floats.
            d.template Constructor<>().template Constructor<float, float, float, float>();
            // Each string is paired with a pointer to member, which carries both the class and the
            // member's type, so no type is spelled out. A new data member of Color needs its own
            // Field call here.
            d.Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
        });
    // A copy in Lua.
    r.template Class<AnimationCurve>(
        [](auto& d)
        {
            d.template Constructor<>();
            // The address of a static member function is an ordinary function pointer, while a
            // non-static one needs an object to be called on; hence separate Static and Method
            // calls. There is no Field call, so this block declares no data members of the curve.
            d.Static("Linear", &AnimationCurve::Linear).Method("Evaluate", &AnimationCurve::Evaluate);
        });
    // The enum type is spelled out because a braced list gives the compiler nothing to deduce it
    // from. Names are strings paired with enumerators, so "Impulse" follows ForceMode2D::Impulse
    // even if its number changes. Enum fields set through ComponentTypeBuilder travel as plain
    // ints, however, so renumbering changes what a stored int means.
    r.template Enum<ForceMode2D>({{"Force", ForceMode2D::Force}, {"Impulse", ForceMode2D::Impulse}});
    r.template Enum<Space>({{"World", Space::World}, {"Self", Space::Self}});
    // "World" is also a name under Space above; the two belong to different enum types, so a
    // registrar that keyed names by string alone would mix them up.
    r.template Enum<ParticleSystemSimulationSpace>(
        {{"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World}});
    r.template Enum<ShadowQuality>({{"Disable", ShadowQuality::Disable},
                                    {"HardOnly", ShadowQuality::HardOnly},
                                    {"All", ShadowQuality::All}});
    // Each entry names its enumerator, so list order sets no value: Drag may stand before
    // BeginDrag. An enumerator added to the C++ enum gets no name here until it has an entry of
    // its own.
    r.template Enum<EventTriggerType>({
        {"PointerEnter", EventTriggerType::PointerEnter},
        {"PointerExit", EventTriggerType::PointerExit},
        {"PointerDown", EventTriggerType::PointerDown},
        {"PointerUp", EventTriggerType::PointerUp},
        {"PointerClick", EventTriggerType::PointerClick},
        {"Drag", EventTriggerType::Drag},
        {"Drop", EventTriggerType::Drop},
        {"Scroll", EventTriggerType::Scroll},
        {"UpdateSelected", EventTriggerType::UpdateSelected},
        {"Select", EventTriggerType::Select},
        {"Deselect", EventTriggerType::Deselect},
        {"Move", EventTriggerType::Move},
        {"InitializePotentialDrag", EventTriggerType::InitializePotentialDrag},
        {"BeginDrag", EventTriggerType::BeginDrag},
        {"EndDrag", EventTriggerType::EndDrag},
        {"Submit", EventTriggerType::Submit},
        {"Cancel", EventTriggerType::Cancel},
    });
    // Unknown is listed beside the real orientations, so the registrar receives a name for that
    // value as well.
    r.template Enum<ScreenOrientation>({
        {"Unknown", ScreenOrientation::Unknown},
        {"Portrait", ScreenOrientation::Portrait},
        {"PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown},
        {"LandscapeLeft", ScreenOrientation::LandscapeLeft},
        {"LandscapeRight", ScreenOrientation::LandscapeRight},
        {"AutoRotation", ScreenOrientation::AutoRotation},
    });
}

}  // namespace Engine
