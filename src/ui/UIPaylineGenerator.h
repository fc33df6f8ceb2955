// UIPaylineGenerator: the settings of the authoring tool that builds payline diagrams.
#pragma once

#include "kestrel/engine/math/Color.h"
#include "kestrel/engine/math/Vector2.h"
#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/ui/PaylineConfig.h"
#include "kestrel/ui/UIPaylines.h"

namespace KTOV_Lumen::Slot
{

// Holds what the tool reads (line numbers from PayLineStartIndex, their font, size, colour and
// offset); the running game does nothing with it.
class UIPaylineGenerator : public ::Engine::ScriptBehaviour
{
public:
    static constexpr const char* TablePath = UIPaylines::TablePath;
    static constexpr const char* FontPath = "Assets/AssetsPackage/UI/Fonts/";

    // Scene fields, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("MachineId", &UIPaylineGenerator::MachineId)
            .Field("PayLineStartIndex", &UIPaylineGenerator::PayLineStartIndex)
            .Field("m_Font", &UIPaylineGenerator::m_Font)
            .Field("FontSize", &UIPaylineGenerator::FontSize)
            .Field("FontColor", &UIPaylineGenerator::FontColor)
            .Field("TextOffset", &UIPaylineGenerator::TextOffset);
    }

    int MachineId = 10001;
    int PayLineStartIndex = 1;
    PaylineConfig Config;
    ::Engine::Ref<::Engine::Font> m_Font;
    int FontSize = 38;
    ::Engine::Color FontColor{255, 242, 206, 1};  // as stored: 0..255 channels, alpha 1
    ::Engine::Vector2 TextOffset{-12, 0};

    ::Engine::Font* Font() const { return m_Font.Get(); }
};

}  // namespace KTOV_Lumen::Slot
