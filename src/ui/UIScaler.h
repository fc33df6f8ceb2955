// UIScaler: scales and offsets one UI rect by authored curves of the screen's aspect ratio.
#pragma once

#include "kestrel/engine/math/AnimationCurve.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace KTOV_Lumen::Slot
{

// The ratio is the longer screen side over the shorter, so portrait and landscape screens of one
// shape give one result; a screen with a zero side changes nothing. The curves are set by code
// (scenes do not carry them headless). Registered as "KTOV_Lumen.Slot.UIScaler". Main thread only.
class UIScaler : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("AdaptRectTransfromScaleEnabled", &UIScaler::AdaptRectTransfromScaleEnabled)
            .Field("AdaptRectTransformLeftEnabled", &UIScaler::AdaptRectTransformLeftEnabled)
            .Field("AdaptRectTransformTopEnabled", &UIScaler::AdaptRectTransformTopEnabled)
            .Method("RefreshRectTransform", &UIScaler::RefreshRectTransform)
            .Method("RefreshRectManual", &UIScaler::RefreshRectManual)
            .Method("SetMachineId", &UIScaler::SetMachineId)
            .Method("GetCurrentScale", &UIScaler::GetCurrentScale);
    }

    ::Engine::AnimationCurve CurveRectTransformScale;
    bool AdaptRectTransfromScaleEnabled = false;
    ::Engine::AnimationCurve CurveRectTransformLeft;
    bool AdaptRectTransformLeftEnabled = false;
    ::Engine::AnimationCurve CurveRectTransformTop;
    bool AdaptRectTransformTopEnabled = false;

    ::Engine::Ref<::Engine::RectTransform> rectTransform;
    int machineId = -1;

    // Scale (c, c, 1) with c the scale curve at the ratio; left and top offsets from their curves;
    // each only when enabled.
    void RefreshRectTransform();
    void RefreshRectManual() { RefreshRectTransform(); }
    void SetMachineId(int id);
    // The rect's local scale x and y; (1, 1) without a rect.
    ::Engine::Vector2 GetCurrentScale() const;

protected:
    void Awake() override;
    void OnEnable() override { RefreshRectTransform(); }
    void Start() override { RefreshRectTransform(); }
};

}  // namespace KTOV_Lumen::Slot
