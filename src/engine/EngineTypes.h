// EngineTypes: the engine's registration entry: its components, data asset base and the classes
// scripts reach.
#pragma once

#include "engine/assets/ScriptableObject.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/device/ScreenOrientation.h"
#include "engine/gui/GUISkin.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Plane.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Object.h"
#include "engine/object/ScriptBehaviour.h"
#include "engine/object/Space.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/playables/PlayableAsset.h"
#include "engine/playables/PlayableDirector.h"
#include "engine/rendering/AnimationClip.h"
#include "engine/rendering/Animator.h"
#include "engine/rendering/AnimatorStateInfo.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/Font.h"
#include "engine/rendering/Material.h"
#include "engine/rendering/Mesh.h"
#include "engine/rendering/MeshFilter.h"
#include "engine/rendering/MeshRenderer.h"
#include "engine/rendering/ParticleSystem.h"
#include "engine/rendering/ParticleSystemRenderer.h"
#include "engine/rendering/QualitySettings.h"
#include "engine/rendering/RenderTexture.h"
#include "engine/rendering/SkinnedMeshRenderer.h"
#include "engine/rendering/Sprite.h"
#include "engine/rendering/StateMachineBehaviour.h"
#include "engine/rendering/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Engine
{

// The type registry runs this for itself on its first lookup, so scene files can always place
// the engine's own components; the script layer runs it for each VM (see SceneTypeRegistrar.h).
template <class R>
void RegisterEngineTypes(R& r)
{
    r.template Class<Object>();
    r.template Class<GameObject>();
    r.template Class<Component>();
    r.template Class<Behaviour>();
    r.template Class<ScriptBehaviour>();
    r.template Component<Transform>("Transform");

    r.template Component<RectTransform>("RectTransform");
    r.template Component<Canvas>("Canvas");
    r.template Component<CanvasGroup>("CanvasGroup");
    r.template Component<GraphicRaycaster>("GraphicRaycaster");
    r.template Component<CanvasScaler>("CanvasScaler");
    r.template Component<MeshFilter>("MeshFilter");
    r.template Component<MeshRenderer>("MeshRenderer");
    r.template Component<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    r.template Component<ParticleSystemRenderer>("ParticleSystemRenderer");
    r.template Component<ParticleSystem>("ParticleSystem");
    r.template Component<Image>("Image");
    r.template Component<RawImage>("RawImage");
    r.template Component<Text>("Text");
    r.template Component<Slider>("Slider");
    r.template Component<Button>("Button");
    r.template Component<Dropdown>("Dropdown");
    r.template Component<InputField>("InputField");
    r.template Component<EventSystem>("EventSystem");
    r.template Component<EventTrigger>("EventTrigger");
    r.template Component<Mask>("Mask");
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
    r.template Component<PlayableDirector>("PlayableDirector");
    r.template Class<Physics>();
    r.template Class<RaycastHit>();
    r.template Class<LayerMask>();

    r.template Class<ScriptableObject>();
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
    r.template Class<RuntimeAnimatorController>();
    r.template Class<AnimatorStateInfo>();
    r.template Class<StateMachineBehaviour>();

    // The math types: the script layer holds them by value, with their operators and members.
    r.template Class<Vector2>();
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
            d.template Constructor<>().template Constructor<float, float, float, float>();
            d.Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a);
        });
    r.template Enum<Space>({{"World", Space::World}, {"Self", Space::Self}});
    r.template Enum<ShadowQuality>({{"Disable", ShadowQuality::Disable},
                                    {"HardOnly", ShadowQuality::HardOnly},
                                    {"All", ShadowQuality::All}});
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
