// UIPortraitHelper: keeps a full-screen mask at screen size in portrait mode while its parent is
// scaled down.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/RectTransform.h"

namespace KTOV_Lumen::Slot
{

// Both operations act only with _needMinifyInPortraitMode set and a mask. Registered as
// "KTOV_Lumen.Slot.UIPortraitHelper". Main thread only.
class UIPortraitHelper : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("_fullScreenMask", &UIPortraitHelper::_fullScreenMask)
            .Field("_main", &UIPortraitHelper::_main)
            .Field("_needMinifyInPortraitMode", &UIPortraitHelper::_needMinifyInPortraitMode)
            .Method("ApplyPortraitMode", &UIPortraitHelper::ApplyPortraitMode)
            .Method("ApplyDefault", &UIPortraitHelper::ApplyDefault);
    }

    ::Engine::Ref<::Engine::RectTransform> _fullScreenMask;
    ::Engine::Ref<::Engine::RectTransform> _main;
    bool _needMinifyInPortraitMode = false;

    ::Engine::RectTransform* FullScreenMask() const { return _fullScreenMask.Get(); }
    void SetFullScreenMask(::Engine::RectTransform* value) { _fullScreenMask = value; }
    ::Engine::RectTransform* Main() const { return _main.Get(); }
    void SetMain(::Engine::RectTransform* value) { _main = value; }
    bool NeedMinifyInPortraitMode() const { return _needMinifyInPortraitMode; }
    void SetNeedMinifyInPortraitMode(bool value) { _needMinifyInPortraitMode = value; }

    // The mask's scale (1 / sx, 1 / sy, 1) for its parent's scale (sx, sy), unless a side is about 0.
    void ApplyPortraitMode();
    // The mask's scale back to (1, 1, 1).
    void ApplyDefault();
};

}  // namespace KTOV_Lumen::Slot
