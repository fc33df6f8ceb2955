// LuaUtils: a few engine facilities as plain functions for scripts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/rendering/ParticleSystem.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/framework/core/Delegate.h"

namespace KTOV_Lumen::Slot
{

class LuaUtils
{
public:
    LuaUtils() = delete;

    template <class D>
    static void Describe(D& d)
    {
        d.Static("SetWidth", &LuaUtils::SetWidth)
            .Static("SetHeight", &LuaUtils::SetHeight)
            .Static("ColorFromHtmlString", &LuaUtils::ColorFromHtmlString)
            .Static("EnableParticleEmission", &LuaUtils::EnableParticleEmission)
            .Static("AddWillRenderCanvasesListener", &LuaUtils::AddWillRenderCanvasesListener)
            .Static("RemoveWillRenderCanvasesListener", &LuaUtils::RemoveWillRenderCanvasesListener)
            .Static("GetTextureFormat", &LuaUtils::GetTextureFormat)
            .Static("ConvertFromUtf32", &LuaUtils::ConvertFromUtf32)
            .StaticProperty("EmptyEngineAction", &LuaUtils::EmptyEngineAction);
    }

    using Action = VEX::Kestrel::Core::Delegate<void()>;

    // An action that does nothing, for scripts to pass where a listener is required.
    static std::function<void()> EmptyEngineAction();

    // The size along one axis with the current anchors; NullReferenceException without a rect.
    static void SetWidth(Engine::RectTransform* rt, float width);
    static void SetHeight(Engine::RectTransform* rt, float height);
    // ArgumentException "Cannot parse [text]" for a text the engine's parser refuses.
    static Engine::Color ColorFromHtmlString(const std::string& text);
    static void EnableParticleEmission(Engine::ParticleSystem* ps, bool enable);
    static void AddWillRenderCanvasesListener(Action action);
    static void RemoveWillRenderCanvasesListener(const Action& action);
    static std::string GetTextureFormat(Engine::Texture2D* texture);
    // The text of one code point (UTF-8 here; the system's UTF-16 surrogate pair above U+FFFF is
    // the same character). Surrogates and values above 0x10FFFF are an argument error.
    static std::string ConvertFromUtf32(int64_t utf32);
};

}  // namespace KTOV_Lumen::Slot
