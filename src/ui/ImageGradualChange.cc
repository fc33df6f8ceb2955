// ImageGradualChange: the mix follows the curve each frame until the duration is reached.
#include "kestrel/ui/ImageGradualChange.h"

#include <memory>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"
#include "kestrel/engine/rendering/Shader.h"

namespace KTOV_Lumen::Slot
{

// Blends a raw image into another texture by driving a material's mix value. Awake resolves the
// property ids and the material that the setters depend on; DoGradualChange then starts the clock,
// Update advances it, and SetComplete swaps the texture and reports the end.
void ImageGradualChange::Awake()
{
    targetTexId = ::Engine::Shader::PropertyToID("_TargetTex");
    mixValueId = ::Engine::Shader::PropertyToID("_MixValue");
    if (!rawImage)
    {
        rawImage = GetComponent<::Engine::RawImage>();
    }
    if (!rawImage)
    {
        ::Engine::Debug::LogWarning("[ImageGradualChange Awake] no raw image on " + gameObject()->name(),
                                    this);
        return;
    }
    ::Engine::Material* current = rawImage->material();
    // The default material is shared by other graphics, so mix values must not be written to it; a
    // material already assigned is used as it is.
    if (current == nullptr || current == ::Engine::Graphic::defaultMaterial())
    {
        current = ::Engine::Object::Adopt(std::make_unique<::Engine::Material>(ShaderName));
        m_OwnMaterial = current;
        rawImage->SetMaterial(current);
    }
    material = current;
}

void ImageGradualChange::OnDestroy()
{
    // Only the material created in Awake is destroyed; one assigned from elsewhere is left to its
    // owner.
    if (m_OwnMaterial)
    {
        ::Engine::Object::Destroy(m_OwnMaterial.Get());
        m_OwnMaterial = nullptr;
    }
}

void ImageGradualChange::DoGradualChange(::Engine::Texture2D* texture)
{
    if (texture != nullptr)
    {
        SetTargetTexture(texture);
    }
    // Calling this during a running change restarts the timing; with a null texture the target set
    // earlier stays in use.
    isChanging = true;
    time = 0;
}

void ImageGradualChange::SetTargetTexture(::Engine::Texture2D* texture)
{
    if (material)
    {
        material->SetTexture(targetTexId, texture);
    }
}

void ImageGradualChange::SetMainTexture(::Engine::Texture2D* texture)
{
    if (rawImage)
    {
        rawImage->SetTexture(texture);
    }
}

void ImageGradualChange::SetMixValue(float value)
{
    if (material)
    {
        material->SetFloat(mixValueId, value);
    }
}

void ImageGradualChange::Update()
{
    if (!isChanging)
    {
        return;
    }
    time += ::Engine::Time::deltaTime();
    // Testing this before the division means a duration of 0 completes at once and is never
    // divided by.
    if (time >= duration)
    {
        SetComplete();
        return;
    }
    // With a duration of 2 and 0.5 seconds elapsed, the curve is read at 0.25; the default linear
    // curve returns 0.25 as the mix.
    SetMixValue(curve.Evaluate(time / duration));
}

void ImageGradualChange::SetComplete()
{
    if (!isChanging)
    {
        return;
    }
    if (rawImage && material)
    {
        rawImage->SetTexture(material->GetTexture(targetTexId));
    }
    SetMixValue(0);
    // Cleared before the callback, so a listener may start the next change from within it.
    isChanging = false;
    if (OnChangeComplete)
    {
        OnChangeComplete();
    }
}

void ImageGradualChange::Clear()
{
    SetMixValue(0);
    isChanging = false;
}

}  // namespace KTOV_Lumen::Slot
