// Image: a UI graphic that shows a sprite, optionally filled only in part.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/ui/Graphic.h"

namespace Engine
{

class Texture2D;

// Stands for the engine's UI image; its width and height are those of its RectTransform.
class Image : public Graphic
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Graphic>();
        d.Field("m_Sprite", &Image::m_Sprite)
            .Field("m_Type", &Image::m_Type)
            .Field("m_FillAmount", &Image::m_FillAmount)
            .Field("m_FillMethod", &Image::m_FillMethod)
            .Field("m_FillOrigin", &Image::m_FillOrigin)
            .Field("m_PreserveAspect", &Image::m_PreserveAspect)
            .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    }

    enum class Type
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };
    enum class FillMethod
    {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    };
    // For a horizontal fill: Left 0, Right 1; for a vertical one: Bottom 0, Top 1.
    enum class OriginHorizontal
    {
        Left = 0,
        Right = 1,
    };

    Image() = default;

    Sprite* sprite() const { return m_Sprite.Get(); }
    void SetSprite(Sprite* sprite) { m_Sprite = sprite; }
    Type type() const { return m_Type; }
    void SetType(Type type) { m_Type = type; }
    // Kept within 0..1; NaN counts as 0.
    float fillAmount() const { return m_FillAmount; }
    void SetFillAmount(float value);
    FillMethod fillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { m_FillMethod = method; }
    int fillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { m_FillOrigin = origin; }
    bool preserveAspect() const { return m_PreserveAspect; }
    void SetPreserveAspect(bool value) { m_PreserveAspect = value; }

    // The sprite's texture, null without a sprite.
    Texture2D* mainTexture() const;
    // Sizes the rect to the sprite's area in pixels; nothing without a sprite.
    void SetNativeSize();

private:
    Ref<Sprite> m_Sprite;
    Type m_Type = Type::Simple;
    float m_FillAmount = 1;
    FillMethod m_FillMethod = FillMethod::Radial360;
    int m_FillOrigin = 0;
    bool m_PreserveAspect = false;
};

}  // namespace Engine
