// SlotEffectConfigs: the effects of big wilds and super stacks, and the sprites a big wild swaps in.
#pragma once

#include <vector>

#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/ui/EffectConfig.h"

namespace KTOV_Lumen::Slot
{

// Plain record: a sprite with the size it is shown at.
class SlotSprite
{
public:
    // Kept apart from Describe so that BigWildEffectConfig can list these fields for its
    // replaceSprites elements without declaring a constructor there.
    template <class D>
    static void Fields(D& d)
    {
        d.Field("sprite", &SlotSprite::sprite).Field("sizeDelta", &SlotSprite::sizeDelta);
    }
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>();
    }

    ::Engine::Ref<::Engine::Sprite> sprite;
    ::Engine::Vector2 sizeDelta;
};

// Plain record: a wild symbol grown over width x height cells.
class BigWildEffectConfig
{
public:
    // Members that are themselves records pass a callback that lists their inner fields. symbolID,
    // width and height need none.
    template <class D>
    static void Fields(D& d)
    {
        d.Field("symbolID", &BigWildEffectConfig::symbolID)
            .Field("width", &BigWildEffectConfig::width)
            .Field("height", &BigWildEffectConfig::height)
            .Field("replaceSprites", &BigWildEffectConfig::replaceSprites,
                   [](auto& r) { SlotSprite::Fields(r); })
            .Field("transitionEffect", &BigWildEffectConfig::transitionEffect,
                   [](auto& r) { EffectConfig::Fields(r); })
            .Field("wildEffect", &BigWildEffectConfig::wildEffect, [](auto& r) { EffectConfig::Fields(r); });
    }
    // Adds to the fields what a standalone object needs: a default constructor and accessors for
    // the two effects. The getters return a copy, so a change to the returned effect reaches this
    // record only when it is assigned back through the setter. The leading + turns each
    // captureless lambda into a plain function pointer.
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>()
            .Property(
                "transitionEffect", +[](const BigWildEffectConfig& c) { return c.transitionEffect; },
                +[](BigWildEffectConfig& c, const EffectConfig& v) { c.transitionEffect = v; })
            .Property(
                "wildEffect", +[](const BigWildEffectConfig& c) { return c.wildEffect; },
                +[](BigWildEffectConfig& c, const EffectConfig& v) { c.wildEffect = v; });
    }

    // A newly constructed record names symbol 0 and covers 0 x 0 cells until these are filled in.
    int symbolID = 0;
    int width = 0;
    int height = 0;
    // Held by value, so copying the record copies the list as well.
    std::vector<SlotSprite> replaceSprites;
    EffectConfig transitionEffect;
    EffectConfig wildEffect;
};

// Plain record: a stack of one symbol over width x height cells.
class SuperStackEffectConfig
{
public:
    // All three effects go through EffectConfig::Fields, so a field added there appears in each of
    // them without a change here.
    template <class D>
    static void Fields(D& d)
    {
        d.Field("symbolID", &SuperStackEffectConfig::symbolID)
            .Field("width", &SuperStackEffectConfig::width)
            .Field("height", &SuperStackEffectConfig::height)
            .Field("transitionEffect", &SuperStackEffectConfig::transitionEffect,
                   [](auto& r) { EffectConfig::Fields(r); })
            .Field("mainEffect", &SuperStackEffectConfig::mainEffect,
                   [](auto& r) { EffectConfig::Fields(r); })
            .Field("staticEffect", &SuperStackEffectConfig::staticEffect,
                   [](auto& r) { EffectConfig::Fields(r); })
            .Field("playMainEffectWithTransition", &SuperStackEffectConfig::playMainEffectWithTransition);
    }
    // The effect properties copy in both directions, as in BigWildEffectConfig. To alter one
    // setting of mainEffect, read the effect, change it and assign it back. Copy is exposed as
    // well, giving a second record whose effects can be replaced without touching the first.
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>()
            .Property(
                "transitionEffect", +[](const SuperStackEffectConfig& c) { return c.transitionEffect; },
                +[](SuperStackEffectConfig& c, const EffectConfig& v) { c.transitionEffect = v; })
            .Property(
                "mainEffect", +[](const SuperStackEffectConfig& c) { return c.mainEffect; },
                +[](SuperStackEffectConfig& c, const EffectConfig& v) { c.mainEffect = v; })
            .Property(
                "staticEffect", +[](const SuperStackEffectConfig& c) { return c.staticEffect; },
                +[](SuperStackEffectConfig& c, const EffectConfig& v) { c.staticEffect = v; })
            .Method("Copy", &SuperStackEffectConfig::Copy);
    }

    // Copy returns *this, so a member added here is duplicated without any change to Copy.
    int symbolID = 0;
    int width = 0;
    int height = 0;
    // Three separate objects, so setting one effect never alters another.
    EffectConfig transitionEffect;
    EffectConfig mainEffect;
    EffectConfig staticEffect;
    // Plain data: this class stores the choice and does not act on it.
    bool playMainEffectWithTransition = false;

    // The numbers and flag, and copies of the three effects (held by value).
    SuperStackEffectConfig Copy() const { return *this; }
};

}  // namespace KTOV_Lumen::Slot
