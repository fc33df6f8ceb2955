// TextManager: two map lookups per id, text_conf first.
#include "shell/TextManager.h"

#include "engine/ui/Text.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Utility.Text.h"
#include "platform/TextMeshProUGUI.h"
#include "rawdata/text_basic_conf.pb.h"
#include "rawdata/text_conf.pb.h"
#include "shell/TableManager.h"

TextManager::TextManager(TableManager* tableManager) : m_TableManager(tableManager)
{
    if (tableManager == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("tableManager");
    }
}

std::string TextManager::GetText(int32_t id)
{
    // The tables die with their manager, so the references are only good while it lives.
    TableManager* tables = m_TableManager.Get();
    if (tables == nullptr)
    {
        throw VEX::Kestrel::Core::InvalidOperationException("The table manager of the texts is destroyed.");
    }
    if (m_TextTable == nullptr)
    {
        m_TextBasicTable = &tables->GetTable<rawdata::text_basic_conf>();
        m_TextTable = &tables->GetTable<rawdata::text_conf>();
    }
    if (auto it = m_TextTable->texts().find(id); it != m_TextTable->texts().end())
    {
        return it->second.content();
    }
    if (auto it = m_TextBasicTable->text_basics().find(id); it != m_TextBasicTable->text_basics().end())
    {
        return it->second.content();
    }
    return VEX::Kestrel::Core::Utility::Text::Format("<NO TEXT {0}>", id);
}

void TextManager::SetTextById(::Engine::Text* textWidget, int32_t id)
{
    if (textWidget == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("textWidget");
    }
    textWidget->SetText(GetText(id));
}

void TextManager::SetTextById(::Platform::TextMeshProUGUI* textWidget, int32_t id)
{
    if (textWidget == nullptr)
    {
        throw VEX::Kestrel::Core::ArgumentNullException("textWidget");
    }
    textWidget->SetText(GetText(id));
}
