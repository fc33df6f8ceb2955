// BgAdaption: sizes a background image so that it covers its canvas, undoing a parent UIScaler.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/object/Transform.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/ui/UIScaler.h"

namespace KTOV_Lumen::Slot
{

// Adapts when it starts, again one frame later, and whenever its rect changes size after that.
// Without a texture (raw image's, else image's) of positive size only the parent scale is undone.
// Registered as "KTOV_Lumen.Slot.BgAdaption". Main thread only.
class BgAdaption : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_ObjectToScale", &BgAdaption::m_ObjectToScale)
            .Method("AdaptAspectRatio", &BgAdaption::AdaptAspectRatio)
            .Method("AdaptForParentUIScaler", &BgAdaption::AdaptForParentUIScaler);
    }

    ::Engine::Ref<::Engine::Transform> m_ObjectToScale;

    // Undoes the parent scale, then s = max(canvas width / texture width, canvas height / texture
    // height): m_ObjectToScale gets (s, s, 1) and the own rect ceil(s x the texture's size).
    void AdaptAspectRatio();
    // Own scale (1 / sx, 1 / sy, 1) for the parent UIScaler's scale (sx, sy), unless a side is
    // about 0 or there is no such scaler.
    void AdaptForParentUIScaler();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    ::Engine::Coroutine AdaptNextFrame();
    void OnDimensionsChanged();

    ::Engine::Ref<UIScaler> m_UIScaler;
    ::Engine::Ref<::Engine::Transform> m_Transform;
    ::Engine::Ref<::Engine::RectTransform> m_Rect;
    bool m_HasStarted = false;
    bool m_Adapting = false;
};

}  // namespace KTOV_Lumen::Slot
