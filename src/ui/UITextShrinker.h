// UITextShrinker: scales a text down when it has too many characters, keeping its on-screen width.
#pragma once

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/RectTransform.h"
#include "kestrel/engine/ui/Text.h"

namespace KTOV_Lumen::Slot
{

// Below m_ShrinkLength characters (UTF-16 units) the text has its default scale and width;
// from there on it scales by (m_ShrinkLength - 1) / length and widens by the inverse. A length
// below 2 would scale to nothing: such a shrinker keeps the defaults and warns. Main thread only.
class UITextShrinker : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("m_Text", &UITextShrinker::m_Text)
            .Field("m_RectTransform", &UITextShrinker::m_RectTransform)
            .Field("m_DefaultWidth", &UITextShrinker::m_DefaultWidth)
            .Field("m_ShrinkLength", &UITextShrinker::m_ShrinkLength)
            .Field("m_DefaultScale", &UITextShrinker::m_DefaultScale)
            .Method("Refresh", &UITextShrinker::Refresh);
    }

    ::Engine::Ref<::Engine::Text> m_Text;                    // found on the same object when unset
    ::Engine::Ref<::Engine::RectTransform> m_RectTransform;  // likewise

    float m_DefaultWidth = 800;
    int m_ShrinkLength = 12;
    float m_DefaultScale = 1;

    // Does nothing without a text or a rect.
    void Refresh();

protected:
    void Awake() override;

private:
    void FindParts();
};

}  // namespace KTOV_Lumen::Slot
