// TextId: finds its text component once, then sets texts through the text service.
#include "kestrel/game/TextId.h"

#include <string>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TypeName.h"
#include "kestrel/game/GameEntry.h"
#include "kestrel/shell/TextManager.h"

namespace KTOV_Lumen::Slot
{

// Caches whichever of two text components the object carries, then fetches the string of an id and
// hands it to that component. Awake has to run before a text can appear, because SetText reads the
// cached references and does not search again.
void TextId::Awake()
{
    txtComponent = GetComponent<::Engine::Text>();
    // The second kind is looked up only when the first is absent, so SetText, which tries them in
    // the same order, has one target at most.
    if (!txtComponent)
    {
        txtProComponent = GetComponent<::Platform::TextMeshProUGUI>();
    }
    SetText(id);
}

void TextId::SetId(int value)
{
    id = value;
    SetText(id);
}

void TextId::SetText(int value)
{
    GameEntry* entry = GameEntry::Instance();
    ::TextManager* texts = entry != nullptr ? entry->TextManager() : nullptr;
    if (texts == nullptr)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("GameEntry has no text service.");
    }
    std::string text = texts->GetText(value);
    if (::Engine::Text* txt = txtComponent.Get())
    {
        txt->SetText(std::move(text));
    }
    else if (::Platform::TextMeshProUGUI* pro = txtProComponent.Get())
    {
        pro->SetText(std::move(text));
    }
    else
    {
        ::Engine::Debug::LogWarning("can not find the text component when set a text id");
    }
}

}  // namespace KTOV_Lumen::Slot
