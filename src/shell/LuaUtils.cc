// LuaUtils: null checks and the code point check.
#include "kestrel/shell/LuaUtils.h"

#include "kestrel/engine/math/ColorUtility.h"
#include "kestrel/engine/ui/Canvas.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace KTOV_Lumen::Slot
{

namespace
{

// Gives scripts thin static wrappers over engine layout, colour, particle, canvas and texture
// calls, plus an encoder for single code points. Wrappers that take an engine object pass its
// pointer through Need, which turns null into a NullReferenceException before anything is
// dereferenced.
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
    // A callable empty lambda, since calling an empty std::function would throw
    // std::bad_function_call.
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
    // The parser reports failure by its return value; throwing keeps a color it did not set from
    // reaching the script.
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
    // The texture is checked for null and otherwise unused: the name comes from a static function.
    Need(texture);
    return Engine::Texture2D::formatName();
}

std::string LuaUtils::ConvertFromUtf32(int64_t utf32)
{
    // Tested in 64 bits, before the cast: 0x100000041 would otherwise narrow to 0x41. 0xD7FF and
    // 0xE000 still pass.
    if (utf32 < 0 || utf32 > 0x10FFFF || (utf32 >= 0xD800 && utf32 <= 0xDFFF))
    {
        throw VEX::Kestrel::Core::ArgumentOutOfRangeException(
            "utf32",
            "A valid UTF32 value is between 0x000000 and 0x10ffff, inclusive, and should not include "
            "surrogate codepoint values (0x00d800 ~ 0x00dfff).");
    }
    std::string text;
    VEX::Kestrel::Core::Utility::Text::AppendCodePoint(text, static_cast<char32_t>(utf32));
    return text;
}

}  // namespace KTOV_Lumen::Slot
