// EffectConfig: how a slot machine shows one effect (a symbol animation, a machine effect), with
// an optional second effect played beside it.
#pragma once

#include <string>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/ui/SlotConfigEnums.h"

namespace KTOV_Lumen::Slot
{

// Plain record stored with the machine template.
class AdditionalEffectConfig
{
public:
    // The stored sub-fields, for a record declaration and for Lua alike.
    template <class D>
    static void Fields(D& d)
    {
        d.Field("Template", &AdditionalEffectConfig::Template)
            .Field("TemplatePath", &AdditionalEffectConfig::TemplatePath)
            .Field("Type", &AdditionalEffectConfig::Type)
            .Field("Layer", &AdditionalEffectConfig::Layer)
            .Field("Duration", &AdditionalEffectConfig::Duration)
            .Field("InstanceCount", &AdditionalEffectConfig::InstanceCount)
            .Field("AutoDestroy", &AdditionalEffectConfig::AutoDestroy)
            .Field("SelfScale", &AdditionalEffectConfig::SelfScale)
            .Field("EffectScale", &AdditionalEffectConfig::EffectScale);
    }
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>().Method("Copy", &AdditionalEffectConfig::Copy);
    }

    ::Engine::Ref<::Engine::GameObject> Template;
    std::string TemplatePath;
    EffectType Type = EffectType::Spine;
    EffectLayer Layer = EffectLayer::BackgroundLayer;
    float Duration = 0;
    int InstanceCount = 0;
    bool AutoDestroy = true;
    float SelfScale = 1;
    float EffectScale = 1;

    // The template object is shared, not copied.
    AdditionalEffectConfig Copy() const { return *this; }
};

// Plain record stored with the machine template.
class EffectConfig
{
public:
    template <class D>
    static void Fields(D& d)
    {
        d.Field("Template", &EffectConfig::Template)
            .Field("TemplatePath", &EffectConfig::TemplatePath)
            .Field("Type", &EffectConfig::Type)
            .Field("Layer", &EffectConfig::Layer)
            .Field("Duration", &EffectConfig::Duration)
            .Field("InstanceCount", &EffectConfig::InstanceCount)
            .Field("AutoDestroy", &EffectConfig::AutoDestroy)
            .Field("HideSymbol", &EffectConfig::HideSymbol)
            .Field("HideSubText1", &EffectConfig::HideSubText1)
            .Field("HideSubImage1", &EffectConfig::HideSubImage1)
            .Field("AdditionalEffect", &EffectConfig::AdditionalEffect,
                   [](auto& r) { AdditionalEffectConfig::Fields(r); })
            .Field("EnableAdditionalEffect", &EffectConfig::EnableAdditionalEffect)
            .Field("SelfScale", &EffectConfig::SelfScale)
            .Field("EffectScale", &EffectConfig::EffectScale);
    }
    template <class D>
    static void Describe(D& d)
    {
        Fields(d);
        d.template Constructor<>()
            .Property(
                "AdditionalEffect", +[](const EffectConfig& e) { return e.AdditionalEffect; },
                +[](EffectConfig& e, const AdditionalEffectConfig& v) { e.AdditionalEffect = v; })
            .Method("Copy", &EffectConfig::Copy)
            .Method("ShowAdditionalEffect", &EffectConfig::ShowAdditionalEffect);
    }

    ::Engine::Ref<::Engine::GameObject> Template;
    std::string TemplatePath;
    EffectType Type = EffectType::Spine;
    EffectLayer Layer = EffectLayer::BackgroundLayer;
    float Duration = 2;
    int InstanceCount = 2;
    bool AutoDestroy = true;
    bool HideSymbol = true;
    bool HideSubText1 = false;
    bool HideSubImage1 = false;
    AdditionalEffectConfig AdditionalEffect;
    bool EnableAdditionalEffect = false;
    float SelfScale = 1;
    float EffectScale = 1;

    // Every field, the additional effect held by value so it is copied too; Lua reads and
    // replaces it as a whole.
    EffectConfig Copy() const { return *this; }
    bool ShowAdditionalEffect() const { return EnableAdditionalEffect; }
};

}  // namespace KTOV_Lumen::Slot
