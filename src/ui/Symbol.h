// Symbol: one symbol of a slot machine: its id, look, kind and effects.
#pragma once

#include <string>
#include <vector>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/ui/EffectConfig.h"
#include "kestrel/ui/SlotConfigEnums.h"

namespace KTOV_Lumen::Slot
{

// Plain record stored with the board. symbolEffects is indexed by SymbolEffectType.
class Symbol
{
public:
    // Ties each stored name to its member. The two are independent: "template" maps to template_,
    // because the plain word is reserved in C++. Kept apart from Describe so that the fields can
    // be listed without the script methods, the way symbolEffects passes its elements to
    // EffectConfig::Fields. A new member stays unknown to the describer until it is added here.
    template <class D>
    static void Fields(D& d)
    {
        d.Field("symbolID", &Symbol::symbolID)
            .Field("priority", &Symbol::priority)
            .Field("template", &Symbol::template_)
            .Field("sizeScale", &Symbol::sizeScale)
            .Field("imageSprite", &Symbol::imageSprite)
            .Field("imageSizeDelta", &Symbol::imageSizeDelta)
            .Field("subImage1Sprite", &Symbol::subImage1Sprite)
            .Field("subImage1SizeDelta", &Symbol::subImage1SizeDelta)
            .Field("type", &Symbol::type)
            .Field("jackpotType", &Symbol::jackpotType)
            .Field("jackpotMultiple", &Symbol::jackpotMultiple)
            .Field("symbolEffects", &Symbol::symbolEffects, [](auto& r) { EffectConfig::Fields(r); })
            .Field("maskEnabled", &Symbol::maskEnabled)
            .Field("subImage1Enabled", &Symbol::subImage1Enabled)
            .Field("isLong", &Symbol::isLong)
            .Field("width", &Symbol::width)
            .Field("height", &Symbol::height)
            .Field("freeFallWinAudioId", &Symbol::freeFallWinAudioId)
            .Field("freeFallWinAudioPriority", &Symbol::freeFallWinAudioPriority)
            .Field("freeFallExplodeAudioId", &Symbol::freeFallExplodeAudioId)
            .Field("freeFallExplodeAudioPriority", &Symbol::freeFallExplodeAudioPriority);
    }
    // Reuses the field list, then adds the default constructor and the three queries for scripts.
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>()
            .Method("ShowJackpotType", &Symbol::ShowJackpotType)
            .Method("ShowJackpotMultiple", &Symbol::ShowJackpotMultiple)
            .Method("IsLongSymbol", &Symbol::IsLongSymbol);
    }

    int symbolID = 0;
    int priority = 0;
    ::Engine::Ref<::Engine::GameObject> template_;  // "template" in templates and Lua
    float sizeScale = 1;
    ::Engine::Ref<::Engine::Sprite> imageSprite;
    ::Engine::Vector2 imageSizeDelta;
    ::Engine::Ref<::Engine::Sprite> subImage1Sprite;
    ::Engine::Vector2 subImage1SizeDelta;
    // With the defaults Normal and None, both jackpot queries answer false.
    SymbolType type = SymbolType::Normal;
    JackpotType jackpotType = JackpotType::None;
    float jackpotMultiple = 0;
    // Starts empty, so check the size before indexing it with an effect type.
    std::vector<EffectConfig> symbolEffects;
    bool maskEnabled = false;
    bool subImage1Enabled = false;
    // Set on its own and not derived from height: a default symbol has height 4 and is still not
    // long.
    bool isLong = false;
    int width = 1;
    int height = 4;
    std::string freeFallWinAudioId;
    int freeFallWinAudioPriority = 1;
    std::string freeFallExplodeAudioId;
    int freeFallExplodeAudioPriority = 1;

    // Only type decides. A Jackpot symbol whose jackpotType is None still answers true.
    bool ShowJackpotType() const { return type == SymbolType::Jackpot; }
    // Needs both conditions: a Normal symbol with jackpotType Number answers false. The value of
    // jackpotMultiple is not looked at, so 0 counts too.
    bool ShowJackpotMultiple() const { return ShowJackpotType() && jackpotType == JackpotType::Number; }
    bool IsLongSymbol() const { return isLong; }
};

}  // namespace KTOV_Lumen::Slot
