// BuiltInComponents: the engine's own UI, rendering and audio component types, registered in one
// place that the registry always links, so scene files can place them by name.
#include "engine/audio/AudioSource.h"
#include "engine/object/TypeRegistry.h"
#include "engine/rendering/Animator.h"
#include "engine/rendering/MeshRenderer.h"
#include "engine/rendering/ParticleSystemRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine
{

namespace detail
{

// Friend of the built-in classes, so their scene names can be the members' own.
struct BuiltInComponents
{
    // The string is the name scene data uses and the pointer is the member behind it. A member can
    // be renamed by changing just the pointer, while changing the string would cut off scenes that
    // already use it.
    static void RectTransformFields(ComponentTypeBuilder<RectTransform>& type)
    {
        type.Field("m_AnchorMin", &RectTransform::m_AnchorMin)
            .Field("m_AnchorMax", &RectTransform::m_AnchorMax)
            .Field("m_Pivot", &RectTransform::m_Pivot)
            .Field("m_AnchoredPosition", &RectTransform::m_AnchoredPosition)
            .Field("m_SizeDelta", &RectTransform::m_SizeDelta)
            .Field("m_LocalScale", &RectTransform::m_LocalScale)
            .Field("m_LocalEulerAngles", &RectTransform::m_LocalEulerAngles);
    }

    static void CanvasFields(ComponentTypeBuilder<Canvas>& type)
    {
        type.Field("m_OverrideSorting", &Canvas::m_OverrideSorting)
            .Field("m_SortingOrder", &Canvas::m_SortingOrder);
    }

    // Selectable controls declare an m_Interactable too. The two do not clash, because a name has
    // to be unique only within one type's list.
    static void CanvasGroupFields(ComponentTypeBuilder<CanvasGroup>& type)
    {
        type.Field("m_Alpha", &CanvasGroup::m_Alpha)
            .Field("m_Interactable", &CanvasGroup::m_Interactable)
            .Field("m_BlocksRaycasts", &CanvasGroup::m_BlocksRaycasts);
    }

    static void GraphicRaycasterFields(ComponentTypeBuilder<GraphicRaycaster>& type)
    {
        type.Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics);
    }

    static void CanvasScalerFields(ComponentTypeBuilder<CanvasScaler>& type)
    {
        type.Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode)
            .Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution)
            .Field("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode)
            .Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight)
            .Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor);
    }

    // One list for both renderer types registered below. The pointers name members of Renderer
    // whatever T is, so T has to derive from it, and a field added here appears on MeshRenderer
    // and ParticleSystemRenderer alike.
    template <class T>
    static void RendererFields(ComponentTypeBuilder<T>& type)
    {
        type.Field("m_Enabled", &Renderer::m_Enabled)
            .Field("m_SortingOrder", &Renderer::m_SortingOrder)
            .Field("m_SortingLayerName", &Renderer::m_SortingLayerName);
    }

    // The entries Image and Text have in common. Each passes its own builder here before adding
    // the rest, so neither may declare m_Color or m_RaycastTarget again: FieldList::AddField
    // throws on a repeated name.
    template <class T>
    static void GraphicFields(ComponentTypeBuilder<T>& type)
    {
        type.Field("m_Color", &Graphic::m_Color).Field("m_RaycastTarget", &Graphic::m_RaycastTarget);
    }

    static void ImageFields(ComponentTypeBuilder<Image>& type)
    {
        GraphicFields(type);
        type.Field("m_Sprite", &Image::m_Sprite)
            .Field("m_Type", &Image::m_Type)
            .Field("m_FillAmount", &Image::m_FillAmount)
            .Field("m_PreserveAspect", &Image::m_PreserveAspect);
    }

    static void TextFields(ComponentTypeBuilder<Text>& type)
    {
        GraphicFields(type);
        type.Field("m_Text", &Text::m_Text)
            .Field("m_Font", &Text::m_Font)
            .Field("m_FontSize", &Text::m_FontSize)
            .Field("m_SupportRichText", &Text::m_SupportRichText);
    }

    // Shared by Button, Dropdown and InputField; the flag is declared once per type although the
    // member is Selectable's.
    template <class T>
    static void SelectableFields(ComponentTypeBuilder<T>& type)
    {
        type.Field("m_Interactable", &Selectable::m_Interactable);
    }

    static void ButtonFields(ComponentTypeBuilder<Button>& type) { SelectableFields(type); }

    static void DropdownFields(ComponentTypeBuilder<Dropdown>& type)
    {
        SelectableFields(type);
        // Options are a list of records, so the lambda declares the fields of one element on a
        // builder of its own. The scene name m_Text stands for the member called text, the one
        // place here where the two names differ.
        type.Field("m_Options", &Dropdown::m_Options,
                   [](RecordBuilder<Dropdown::OptionData>& option)
                   { option.Field("m_Text", &Dropdown::OptionData::text); })
            .Field("m_Value", &Dropdown::m_Value)
            .Field("m_CaptionText", &Dropdown::m_CaptionText);
    }

    static void InputFieldFields(ComponentTypeBuilder<InputField>& type)
    {
        SelectableFields(type);
        type.Field("m_Text", &InputField::m_Text).Field("m_TextComponent", &InputField::m_TextComponent);
    }

    static void AnimatorFields(ComponentTypeBuilder<Animator>& type)
    {
        type.Field("m_Speed", &Animator::m_Speed);
    }

    static void AudioSourceFields(ComponentTypeBuilder<AudioSource>& type)
    {
        type.Field("m_Loop", &AudioSource::m_Loop)
            .Field("m_Volume", &AudioSource::m_Volume)
            .Field("m_Mute", &AudioSource::m_Mute);
    }

    // Pairs each type's scene name with the function that lists its fields; the type argument must
    // match the builder that function takes. The result is true just so that the call can
    // initialise a static: a failure shows as an exception, not as false.
    static bool RegisterAll()
    {
        TypeRegistry::Register<RectTransform>("RectTransform", &RectTransformFields);
        TypeRegistry::Register<Canvas>("Canvas", &CanvasFields);
        TypeRegistry::Register<CanvasGroup>("CanvasGroup", &CanvasGroupFields);
        TypeRegistry::Register<GraphicRaycaster>("GraphicRaycaster", &GraphicRaycasterFields);
        TypeRegistry::Register<CanvasScaler>("CanvasScaler", &CanvasScalerFields);
        TypeRegistry::Register<MeshRenderer>("MeshRenderer", &RendererFields<MeshRenderer>);
        TypeRegistry::Register<ParticleSystemRenderer>("ParticleSystemRenderer",
                                                       &RendererFields<ParticleSystemRenderer>);
        TypeRegistry::Register<Image>("Image", &ImageFields);
        TypeRegistry::Register<Text>("Text", &TextFields);
        TypeRegistry::Register<Button>("Button", &ButtonFields);
        TypeRegistry::Register<Dropdown>("Dropdown", &DropdownFields);
        TypeRegistry::Register<InputField>("InputField", &InputFieldFields);
        TypeRegistry::Register<Animator>("Animator", &AnimatorFields);
        TypeRegistry::Register<AudioSource>("AudioSource", &AudioSourceFields);
        return true;
    }
};

// Being an ordinary function, it gives callers a symbol to refer to, and that reference makes the
// linker keep this object file even when it sits in a static library.
void RegisterBuiltInComponents()
{
    // A local static is initialised once, so later calls register nothing again and threads
    // arriving during the first call wait for it. If a registration throws, the static stays
    // uninitialised and the next call runs RegisterAll from the top. RegisterAll must not lead
    // back here, since re-entering the initialisation is undefined behaviour.
    static const bool registered = BuiltInComponents::RegisterAll();
    (void)registered;
}

}  // namespace detail

}  // namespace Engine
