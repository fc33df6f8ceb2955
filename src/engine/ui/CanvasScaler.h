// CanvasScaler: how a canvas's UI scales with the screen: the mode and the reference screen.
#pragma once

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Behaviour.h"

namespace Engine
{

// Stands for the engine's canvas scaler: its settings only; headless nothing is scaled.
class CanvasScaler : public Behaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Behaviour>();
        d.Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode)
            .Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution)
            .Field("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode)
            .Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight)
            .Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor);
    }

    enum class ScaleMode
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };

    enum class ScreenMatchMode
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };

    CanvasScaler() = default;

    ScaleMode uiScaleMode() const { return m_UiScaleMode; }
    void SetUiScaleMode(ScaleMode mode) { m_UiScaleMode = mode; }
    Vector2 referenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(Vector2 value) { m_ReferenceResolution = value; }
    ScreenMatchMode screenMatchMode() const { return m_ScreenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { m_ScreenMatchMode = mode; }
    // 0 matches the width, 1 the height; kept within 0..1.
    float matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float value);
    float scaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float value) { m_ScaleFactor = value; }

private:
    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    Vector2 m_ReferenceResolution{800, 600};
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0;
    float m_ScaleFactor = 1;
};

}  // namespace Engine
