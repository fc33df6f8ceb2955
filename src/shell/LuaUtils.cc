// LuaUtils: null checks and the code point encoding.
#include "shell/LuaUtils.h"

#include "engine/math/ColorUtility.h"
#include "engine/ui/Canvas.h"
#include "framework/core/Exceptions.h"

namespace KTOV_Lumen::Slot
{

namespace
{

template <class T>
T& Need(T* p)
{
    if (p == nullptr)
    {
        throw VEX::Kestrel::Core::NullReferenceException();
    }
    return *p;
}

}  // namespace

std::function<void()> LuaUtils::EmptyEngineAction()
{
    return [] {};
}

void LuaUtils::SetWidth(Engine::RectTransform* rt, float width)
{
    Need(rt).SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, width);
}

void LuaUtils::SetHeight(Engine::RectTransform* rt, float height)
{
    Need(rt).SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, height);
}

Engine::Color LuaUtils::ColorFromHtmlString(const std::string& text)
{
    Engine::Color color;
    if (!Engine::ColorUtility::TryParseHtmlString(text, color))
    {
        throw VEX::Kestrel::Core::ArgumentException("Cannot parse [" + text + "]");
    }
    return color;
}

void LuaUtils::EnableParticleEmission(Engine::ParticleSystem* ps, bool enable)
{
    Need(ps).emissionEnabled = enable;
}

void LuaUtils::AddWillRenderCanvasesListener(Action action)
{
    Engine::Canvas::willRenderCanvases().AddListener(std::move(action));
}

void LuaUtils::RemoveWillRenderCanvasesListener(const Action& action)
{
    Engine::Canvas::willRenderCanvases().RemoveListener(action);
}

std::string LuaUtils::GetTextureFormat(Engine::Texture2D* texture)
{
    Need(texture);
    return Engine::Texture2D::formatName();
}

std::string LuaUtils::ConvertFromUtf32(int64_t utf32)
{
    if (utf32 < 0 || utf32 > 0x10FFFF || (utf32 >= 0xD800 && utf32 <= 0xDFFF))
    {
        throw VEX::Kestrel::Core::ArgumentOutOfRangeException(
            "utf32",
            "A valid UTF32 value is between 0x000000 and 0x10ffff, inclusive, and should not include "
            "surrogate codepoint values (0x00d800 ~ 0x00dfff).");
    }
    const auto c = static_cast<uint32_t>(utf32);
    std::string text;
    if (c < 0x80)
    {
        text += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
}

}  // namespace KTOV_Lumen::Slot
