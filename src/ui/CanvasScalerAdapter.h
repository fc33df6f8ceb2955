// CanvasScalerAdapter: makes a canvas scale by height on relatively wide screens and by width on
// relatively narrow ones.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/CanvasScaler.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace KTOV_Lumen::Slot
{

// Works on the canvas scaler of its own object, when created and whenever its rect changes size
// (a root canvas's rect follows the screen). Registered as "CanvasScalerAdapter". Main thread only.
class CanvasScalerAdapter : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Method("RefreshCanvasScaler", &CanvasScalerAdapter::RefreshCanvasScaler);
    }

    // Match mode "width or height"; match 1 (height) when the screen is wider than the reference
    // resolution (reference height x screen width > reference width x screen height), else 0.
    void RefreshCanvasScaler();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ::Engine::Ref<::Engine::CanvasScaler> m_CanvasScaler;
    ::Engine::Ref<::Engine::RectTransform> m_Rect;
};

}  // namespace KTOV_Lumen::Slot
