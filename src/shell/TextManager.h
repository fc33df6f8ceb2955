// TextManager: the text of an integer text id, from the tables "text_conf" and "text_basic_conf".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kestrel/engine/object/Ref.h"

class TableManager;

namespace Engine
{
class Text;
}

namespace Platform
{
class TextMeshProUGUI;
}

namespace rawdata
{
class text_basic_conf;
class text_conf;
}  // namespace rawdata

// "text_conf" overrides "text_basic_conf" row by row; an id in neither gives "<NO TEXT id>". The
// tables are fetched on first use and stay current as LoadTable merges into them. Main thread only.
class TextManager
{
public:
    // ArgumentNullException for a null table manager.
    explicit TextManager(TableManager* tableManager);

    // The application's text service (the one the composition root holds), for the components
    // below the application layer; null while there is none. The root sets it when it makes it.
    static std::shared_ptr<TextManager> Current() { return s_Current.lock(); }
    static void SetCurrent(const std::shared_ptr<TextManager>& texts) { s_Current = texts; }

    // Never fails for an id; InvalidOperationException once the table manager is destroyed.
    std::string GetText(int32_t id);

    // Sets the UI text's (or the text-rendering UI text's) text to GetText(id). A null widget
    // throws ArgumentNullException before the text is looked up.
    void SetTextById(::Engine::Text* textWidget, int32_t id);
    void SetTextById(::Platform::TextMeshProUGUI* textWidget, int32_t id);

private:
    const rawdata::text_basic_conf* m_TextBasicTable = nullptr;
    const rawdata::text_conf* m_TextTable = nullptr;
    ::Engine::Ref<TableManager> m_TableManager;

    static inline std::weak_ptr<TextManager> s_Current;
};
