// TextId: shows the text of a scene-set text id on the UI text of its scene object.
#pragma once

#include <cstdint>

#include "kestrel/engine/object/Ref.h"
#include "kestrel/engine/object/ScriptBehaviour.h"
#include "kestrel/engine/ui/Text.h"
#include "kestrel/platform/TextMeshProUGUI.h"

namespace KTOV_Lumen::Slot
{

// Takes the object's UI text, or when there is none its text-rendering UI text, when it is
// created and shows the text of `id` from the text service of GameEntry there. Main thread only.
class TextId final : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Field("id", &TextId::id);
    }

    // Scene setting: the text id.
    int id = 0;

    // Stores the id and applies its text at once.
    void SetId(int value);
    // Applies the text of `value` without storing it; a warning when the object has neither
    // text component. InvalidOperationException while GameEntry has no text service.
    void SetText(int value);

protected:
    void Awake() override;

private:
    ::Engine::Ref<::Engine::Text> txtComponent;
    ::Engine::Ref<::Platform::TextMeshProUGUI> txtProComponent;
};

}  // namespace KTOV_Lumen::Slot
