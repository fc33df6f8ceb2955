// TextMeshProUGUI: stands in for the UI text component of the text-rendering package (TextMesh Pro).
#pragma once

#include <string>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/ui/Graphic.h"
#include "kestrel/platform/TMP_FontAsset.h"

namespace Platform
{

// The package's UI text as data: the text and its font asset; headless nothing is laid out.
// Registered as the component type "Platform.TextMeshProUGUI" with the scene field "m_text".
class TextMeshProUGUI : public ::Engine::Graphic
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::Graphic>();
        d.Field("m_text", &TextMeshProUGUI::m_text)
            .Property(
                "text", +[](const TextMeshProUGUI& t) { return t.text(); },
                +[](TextMeshProUGUI& t, std::string text) { t.SetText(std::move(text)); });
    }

    TextMeshProUGUI() = default;
    ~TextMeshProUGUI() override;

    const std::string& text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    TMP_FontAsset* font() const { return m_fontAsset.Get(); }
    void SetFont(TMP_FontAsset* font) { m_fontAsset = font; }

    std::string m_text;

private:
    ::Engine::Ref<TMP_FontAsset> m_fontAsset;
};

}  // namespace Platform
