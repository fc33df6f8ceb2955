// ImageGradualChange: cross-fades a raw image from its texture to a new one through a
// two-texture material.
#pragma once

#include <functional>

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Material.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/RawImage.h"

namespace KTOV_Lumen::Slot
{

// The material shows the raw image's texture at "_MixValue" 0 and "_TargetTex" at 1. A change
// runs "_MixValue" along curve over duration seconds; at its end the raw image takes the target
// texture and the mix returns to 0 (so the swap does not show), then OnChangeComplete runs. A
// raw image still on the default material gets a material of its own ("Custom/UI/
// ImageGradualChange"), which this component destroys with itself. Without a raw image the
// calls do nothing. Main thread only.
class ImageGradualChange : public ::Engine::ScriptBehaviour
{
public:
    static constexpr const char* ShaderName = "Custom/UI/ImageGradualChange";

    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("rawImage", &ImageGradualChange::rawImage)
            .Field("material", &ImageGradualChange::material)
            .Field("duration", &ImageGradualChange::duration)
            .Property(
                "curve", +[](const ImageGradualChange& c) { return c.curve; },
                +[](ImageGradualChange& c, const ::Engine::AnimationCurve& v) { c.curve = v; })
            .Property(
                "OnChangeComplete", +[](const ImageGradualChange&) { return nullptr; },
                +[](ImageGradualChange& c, std::function<void()> f) { c.OnChangeComplete = std::move(f); })
            .Method("DoGradualChange", &ImageGradualChange::DoGradualChange)
            .Method("SetTargetTexture", &ImageGradualChange::SetTargetTexture)
            .Method("SetMainTexture", &ImageGradualChange::SetMainTexture)
            .Method("SetMixValue", &ImageGradualChange::SetMixValue)
            .Method("SetComplete", &ImageGradualChange::SetComplete)
            .Method("Clear", &ImageGradualChange::Clear);
    }

    ::Engine::Ref<::Engine::RawImage> rawImage;  // the one on the same object when unset
    ::Engine::Ref<::Engine::Material> material;
    int targetTexId = 0;
    int mixValueId = 0;
    bool isChanging = false;
    float time = 0;
    float duration = 1;
    ::Engine::AnimationCurve curve = ::Engine::AnimationCurve::Linear(0, 0, 1, 1);
    std::function<void()> OnChangeComplete;

    // Starts a change (to texture, when given) from mix 0.
    void DoGradualChange(::Engine::Texture2D* texture);
    void SetTargetTexture(::Engine::Texture2D* texture);
    void SetMainTexture(::Engine::Texture2D* texture);
    void SetMixValue(float value);
    // Ends a running change now; nothing when none runs.
    void SetComplete();
    // Stops a change without completing it: mix 0, no swap, no callback.
    void Clear();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    ::Engine::Ref<::Engine::Material> m_OwnMaterial;
};

}  // namespace KTOV_Lumen::Slot
