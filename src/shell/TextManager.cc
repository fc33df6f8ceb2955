// TextManager: two map lookups per id, text_conf first.
#include "kestrel/shell/TextManager.h"

#include "kestrel/engine/ui/Text.h"
#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/platform/TextMeshProUGUI.h"
#include "kestrel/proto/rawdata/text_basic_conf.pb.h"
#include "kestrel/proto/rawdata/text_conf.pb.h"
#include "kestrel/shell/TableManager.h"

// Resolves integer text ids to strings and puts them on UI text widgets. Both SetTextById
// overloads go through GetText, which fetches its two tables from the table manager on the first
// call, keeps pointers to them and searches text_conf before text_basic_conf. The pointers are
// borrowed, so GetText checks on every call that the manager still exists before it uses them.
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
        // m_TextTable is the pointer tested above and is assigned last, so if either fetch throws,
        // the next call fetches both again.
        m_TextBasicTable = &tables->GetTable<rawdata::text_basic_conf>();
        m_TextTable = &tables->GetTable<rawdata::text_conf>();
    }
    // A row found here wins even when its content is empty; only a missing id falls through to the
    // basic table.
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
    // GetText runs first, so if it throws, the widget keeps its old text.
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
