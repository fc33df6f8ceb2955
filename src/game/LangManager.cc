// LangManager: the sheets as row lists, walked linearly by every lookup; the language choice.
#include "kestrel/game/LangManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <rapidjson/document.h>

#include "kestrel/engine/assets/Resources.h"
#include "kestrel/engine/assets/TextAsset.h"
#include "kestrel/engine/device/Application.h"
#include "kestrel/engine/device/PlayerPrefs.h"
#include "kestrel/engine/device/SystemLanguage.h"
#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/JsonFile.h"
#include "kestrel/engine/rendering/Font.h"
#include "kestrel/engine/rendering/Sprite.h"
#include "kestrel/engine/rendering/Texture2D.h"
#include "kestrel/game/GameUtility.h"
#include "kestrel/game/LangLuaCmpt.h"
#include "kestrel/game/ResUtils.h"
#include "kestrel/platform/TMP_FontAsset.h"

namespace
{

// One row of a sheet: its key (none when "key" is missing or not a string) and its string
// members other than "key" and "module", in order.
struct Row
{
    // An absent key equals no string, so such a row stays in the list but no lookup can match it.
    std::optional<std::string> key;
    std::vector<std::pair<std::string, std::string>> values;

    // Gives a pointer into this row, or null when the language is absent, so an empty text still
    // counts as found. The pointer dies when the sheets are read again. If a language occurs twice
    // in the row, the first one wins.
    const std::string* Value(const std::string& lang) const
    {
        for (const auto& [name, value] : values)
        {
            if (name == lang)
            {
                return &value;
            }
        }
        return nullptr;
    }
};

// What one read yields: the rows for lookups and the first row's member names, from which
// Initialize builds the language list when the sheet is the base one.
struct Sheet
{
    std::vector<Row> rows;
    // The member names of the first row other than "key" and "module", in order.
    std::vector<std::string> firstRowLanguages;
};

// Everything the static LangManager methods share. LangTypeList and LangFullNameList run in
// parallel: the same index means the same language in both. CurLang stays unset until a language
// is chosen.
struct State
{
    std::vector<Row> LangBaseData;
    std::vector<Row> LangCsTextData;
    std::vector<Row> LangCsImgData;
    std::vector<std::string> LangTypeList;
    std::vector<std::optional<std::string>> LangFullNameList;
    std::optional<std::string> CurLang;
};

// Built on first use, so it exists whichever caller comes first, static initialisers included.
State& TheState()
{
    static State s_State;
    return s_State;
}

bool IsLanguageMember(const std::string& name)
{
    return name != "key" && name != "module";
}

void SheetError(const std::string& path, const std::string& what)
{
    ::Engine::Debug::LogError("Language sheet '" + path + "' " + what);
}

// A broken sheet is reported and read as having no rows, so the lookups fail one by one with
// their own messages instead of the whole start failing.
Sheet ReadSheet(const std::string& path, const std::string& sheetName)
{
    Sheet sheet;
    ::Engine::TextAsset* asset = ResUtils::GetResource<::Engine::TextAsset>(path);
    if (asset == nullptr)
    {
        SheetError(path, "is missing.");
        return sheet;
    }
    // The values are copied into strings below, because the document and its text end with this
    // function.
    rapidjson::Document document;
    try
    {
        ::Engine::JsonFile::Parse(document, asset->text(), ::Engine::Resources::kMaxFileBytes, path);
    }
    catch (const std::exception& e)
    {
        SheetError(path, std::string("does not parse: ") + e.what());
        return sheet;
    }
    // FindMember may only be called on a JSON object, so this check has to come first.
    if (!document.IsObject())
    {
        SheetError(path, "is not a JSON object.");
        return sheet;
    }
    auto member = document.FindMember(sheetName.c_str());
    if (member == document.MemberEnd() || !member->value.IsArray())
    {
        SheetError(path, "has no array '" + sheetName + "'.");
        return sheet;
    }
    const auto& array = member->value.GetArray();
    if (array.Empty())
    {
        SheetError(path, "has no rows.");
        return sheet;
    }
    for (const auto& item : array)
    {
        Row row;
        if (item.IsObject())
        {
            for (const auto& field : item.GetObject())
            {
                std::string name(field.name.GetString(), field.name.GetStringLength());
                // True only while the first array item is read, since each item is added after its
                // fields. The name is noted before the string check: a first row
                // {"key":"A","en":"x","fr":5} lists both en and fr but holds a value for en alone.
                if (sheet.rows.empty() && IsLanguageMember(name))
                {
                    sheet.firstRowLanguages.push_back(name);
                }
                if (!field.value.IsString())
                {
                    continue;
                }
                std::string value(field.value.GetString(), field.value.GetStringLength());
                if (name == "key")
                {
                    // A repeated "key" member overwrites the earlier one, whereas for a repeated
                    // language the lookup takes the first.
                    row.key = std::move(value);
                }
                else if (IsLanguageMember(name))
                {
                    row.values.emplace_back(std::move(name), std::move(value));
                }
            }
        }
        // An item that is not an object is still added, as an empty row. If it comes first, the
        // language list stays empty, because later rows do not contribute names.
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

// A row with the right key but without the language does not end the search. With the rows {k, en}
// and {k, fr}, asking for k in fr passes the first and returns the second. The pointer refers into
// rows, so callers copy the value before anything can reload the sheets.
const std::string* FindValue(const std::vector<Row>& rows, const std::string& key, const std::string& lang)
{
    for (const Row& row : rows)
    {
        if (row.key == key)
        {
            if (const std::string* value = row.Value(lang))
            {
                return value;
            }
        }
    }
    return nullptr;
}

// Unlike GetLangType this neither checks the language against the list nor falls back to "en". A
// lookup in an unlisted current language therefore misses and logs, and changes no preference.
std::string CurrentOrEmpty()
{
    return TheState().CurLang.value_or(std::string());
}

// The resource path of a font or image value: the part before its last ".". None, with an
// error entry, for a value without one.
std::optional<std::string> ResourcePathOf(const std::string& key, const std::string& value)
{
    // Only the last dot counts: "UI/icon.v2.png" becomes "UI/icon.v2".
    size_t dot = value.rfind('.');
    if (dot == std::string::npos)
    {
        ::Engine::Debug::LogError("Language value of " + key + " has no file extension: " + value);
        return std::nullopt;
    }
    return value.substr(0, dot);
}

void CallFailed(const LangManager::OnFailed& onFailed)
{
    // Calling an empty std::function throws, so callers may leave the callback out.
    if (onFailed)
    {
        onFailed();
    }
}

// Shared by both font kinds: the current language's base value for fontKey becomes a resource
// path, which is loaded as FontType. At most one callback runs, once, before the return.
template <class FontType>
void LoadFont(const std::string& fontKey, const std::function<void(FontType*)>& onSuccess,
              const LangManager::OnFailed& onFailed)
{
    std::optional<std::string> value = LangManager::GetCurBaseData(fontKey);
    if (!value)
    {
        // The miss is logged by the lookup.
        CallFailed(onFailed);
        return;
    }
    // "Default" means there is no font to load. Neither callback runs, so a caller must not wait
    // for one.
    if (*value == "Default")
    {
        return;
    }
    std::optional<std::string> path = ResourcePathOf(fontKey, *value);
    if (!path)
    {
        CallFailed(onFailed);
        return;
    }
    FontType* font = ResUtils::GetResource<FontType>(*path);
    if (font == nullptr)
    {
        ::Engine::Debug::LogError("Load " + fontKey + " Failed For " + *path);
        CallFailed(onFailed);
        return;
    }
    if (onSuccess)
    {
        onSuccess(font);
    }
}

// The values of every image row with the key that has the language, in row order; copied so a
// callback may do anything, reading the sheets again included.
std::vector<std::string> ImageValues(const std::string& key, const std::string& lang)
{
    std::vector<std::string> values;
    for (const Row& row : TheState().LangCsImgData)
    {
        if (row.key == key)
        {
            if (const std::string* value = row.Value(lang))
            {
                values.push_back(*value);
            }
        }
    }
    return values;
}

// For each matching image row: what `pick` takes from the row's sprite to onSuccess, or the error
// `failure` + path and onFailed.
template <class T, class Pick>
void ForEachImage(const std::string& key, const std::string& lang, const char* failure, Pick pick,
                  const std::function<void(T*)>& onSuccess, const LangManager::OnFailed& onFailed)
{
    // The rows are independent: a failed one does not stop those after it. Three matching rows of
    // which the second fails to load give onSuccess, onFailed, onSuccess. The list is a copy that
    // lives until the loop ends.
    for (const std::string& value : ImageValues(key, lang))
    {
        std::optional<std::string> path = ResourcePathOf(key, value);
        if (!path)
        {
            CallFailed(onFailed);
            continue;
        }
        // The sprite may be null when the load fails, so pick has to accept null and pass it on as
        // null.
        T* found = pick(ResUtils::GetResource<::Engine::Sprite>(*path));
        if (found == nullptr)
        {
            ::Engine::Debug::LogError(failure + *path);
            CallFailed(onFailed);
        }
        else if (onSuccess)
        {
            onSuccess(found);
        }
    }
}

// Chinese, French, German, Portuguese and Spanish have sheets of their own; all else is English.
std::string CodeOf(::Engine::SystemLanguage language)
{
    using ::Engine::SystemLanguage;
    // All three Chinese settings share "cn". The result is only a wish: Initialize still checks it
    // against the languages of the base sheet.
    switch (language)
    {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
        case SystemLanguage::ChineseTraditional:
            return "cn";
        case SystemLanguage::French:
            return "fr";
        case SystemLanguage::German:
            return "de";
        case SystemLanguage::Portuguese:
            return "pt";
        case SystemLanguage::Spanish:
            return "es";
        default:
            return "en";
    }
}

// The device language counts on iOS and on Android builds after version code 87.
bool UsesDeviceLanguage()
{
    if (::Engine::Application::isEditor())
    {
        return false;
    }
    const std::string platform = ::Engine::Application::platformName();
    if (platform == "IPhonePlayer")
    {
        return true;
    }
    // Every remaining platform starts in English unless a preference is stored.
    if (platform != "Android")
    {
        return false;
    }
    try
    {
        // Strictly greater: 87 still gives English, 88 follows the device.
        return GameUtility::GetAppVersionCode() > 87;
    }
    catch (const std::exception& e)
    {
        ::Engine::Debug::LogError(std::string("Cannot read the app's version code, using English: ") +
                                  e.what());
        return false;
    }
}

// An exact comparison, case included: "EN" does not match "en".
bool Listed(const std::string& lang)
{
    const auto& list = TheState().LangTypeList;
    return std::find(list.begin(), list.end(), lang) != list.end();
}

// Takes its own copy, so a caller may pass an entry of the language list or the current language
// itself.
void MakeCurrentAndStore(std::string lang)
{
    ::Engine::PlayerPrefs::SetString(LangManager::LANG_TYPE_KEY, lang);
    // Comes after the store, because the move leaves lang without its value.
    TheState().CurLang = std::move(lang);
}

}  // namespace

// Runs in a fixed order: sheets, then the two lists, then the language. The full names are looked
// up in the base rows just stored, and the language choice is checked against the finished list.
void LangManager::Initialize()
{
    State& state = TheState();
    Sheet base = ReadSheet(CONFIG_BASE_FILE, BASE_SHEET_NAME);
    // Moves out only the rows; firstRowLanguages is still needed for the lists below.
    state.LangBaseData = std::move(base.rows);
    state.LangCsTextData = ReadSheet(CONFIG_CS_TEXT_FILE, CS_TEXT_SHEET_NAME).rows;
    state.LangCsImgData = ReadSheet(CONFIG_CS_IMG_FILE, CS_IMG_SHEET_NAME).rows;

    // Cleared and refilled in place, so references handed out by the list getters stay valid.
    // References to single entries do not.
    state.LangTypeList.clear();
    state.LangFullNameList.clear();
    for (const std::string& lang : base.firstRowLanguages)
    {
        state.LangTypeList.push_back(lang);
        // A missing name is added as an empty optional, which keeps both lists the same length.
        // Each miss also logs an error.
        state.LangFullNameList.push_back(GetBaseData("FullName", lang));
    }

    // A stored preference wins over the device language and is taken without a check against the
    // list. GetLangType replaces it with "en" when it is not listed.
    if (::Engine::PlayerPrefs::HasKey(LANG_TYPE_KEY))
    {
        state.CurLang = ::Engine::PlayerPrefs::GetString(LANG_TYPE_KEY);
        return;
    }
    std::string lang = UsesDeviceLanguage() ? CodeOf(::Engine::Application::systemLanguage()) : "en";
    // "en" is the last resort and is used even if the sheet does not list it.
    if (!Listed(lang))
    {
        lang = "en";
    }
    MakeCurrentAndStore(std::move(lang));
}

// The reference is writable and shared: a change made through it alters which languages count as
// listed.
std::vector<std::string>& LangManager::GetLangTypeList()
{
    return TheState().LangTypeList;
}

std::vector<std::optional<std::string>>& LangManager::GetLangFullNameList()
{
    return TheState().LangFullNameList;
}

// A getter that can write: the fallback changes both the current language and the stored
// preference. After the check CurLang holds a value, so the dereference is valid.
std::string LangManager::GetLangType()
{
    State& state = TheState();
    if (!state.CurLang || !Listed(*state.CurLang))
    {
        MakeCurrentAndStore("en");
    }
    return *state.CurLang;
}

// 0 stands for the first language as well as for an unknown one, so the result cannot tell whether
// langType is listed.
int LangManager::GetLangTypeIndex(const std::string& langType)
{
    const auto& list = TheState().LangTypeList;
    auto it = std::find(list.begin(), list.end(), langType);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

int LangManager::GetCurLangTypeIndex()
{
    return GetLangTypeIndex(CurrentOrEmpty());
}

// The code is not checked against the list. An unlisted "xx" is stored and used by the lookups
// until GetLangType next replaces it with "en".
void LangManager::SetLangType(const std::optional<std::string>& langType)
{
    MakeCurrentAndStore(langType && !langType->empty() ? *langType : std::string("en"));
}

void LangManager::SetLangTypeByIndex(int langIndex)
{
    // With three languages the indexes 0 to 2 are accepted; -1 and 3 change nothing.
    const auto& list = TheState().LangTypeList;
    if (langIndex < 0 || static_cast<size_t>(langIndex) >= list.size())
    {
        return;
    }
    SetLangType(list[static_cast<size_t>(langIndex)]);
}

// Returns a copy, so the result survives a second Initialize. An empty value in the sheet is a hit
// and logs nothing.
std::optional<std::string> LangManager::GetBaseData(const std::string& key, const std::string& lang)
{
    if (const std::string* value = FindValue(TheState().LangBaseData, key, lang))
    {
        return *value;
    }
    ::Engine::Debug::LogError("多语言配置错误，未找到基础配置：关键字（" + key + "）语言（" + lang + "）");
    return std::nullopt;
}

std::optional<std::string> LangManager::GetCurBaseData(const std::string& key)
{
    return GetBaseData(key, CurrentOrEmpty());
}

std::optional<std::string> LangManager::GetText(const std::string& key, const std::string& lang)
{
    if (const std::string* value = FindValue(TheState().LangCsTextData, key, lang))
    {
        return *value;
    }
    ::Engine::Debug::LogError("多语言配置错误，未找到相关信息：关键字（" + key + "）语言（" + lang +
                              "）类型（Text）");
    return std::nullopt;
}

// Uses the current language as it stands; there is no second try in "en" when the text is missing.
std::optional<std::string> LangManager::GetCurText(const std::string& key)
{
    return GetText(key, CurrentOrEmpty());
}

void LangManager::GetLegacyFont(const std::string& fontKey, std::function<void(::Engine::Font*)> onSuccess,
                                OnFailed onFailed)
{
    LoadFont<::Engine::Font>(fontKey, onSuccess, onFailed);
}

void LangManager::GetProFont(const std::string& fontKey,
                             std::function<void(::Platform::TMP_FontAsset*)> onSuccess, OnFailed onFailed)
{
    LoadFont<::Platform::TMP_FontAsset>(fontKey, onSuccess, onFailed);
}

void LangManager::GetSprite(const std::string& key, const std::string& lang,
                            std::function<void(::Engine::Sprite*)> onSuccess, OnFailed onFailed)
{
    // The sprite itself is the result, so pick hands it through and a null sprite means failure.
    ForEachImage<::Engine::Sprite>(
        key, lang, "Load Sprite Failed For ", [](::Engine::Sprite* sprite) { return sprite; }, onSuccess,
        onFailed);
}

void LangManager::GetCurSprite(const std::string& key, std::function<void(::Engine::Sprite*)> onSuccess,
                               OnFailed onFailed)
{
    GetSprite(key, CurrentOrEmpty(), std::move(onSuccess), std::move(onFailed));
}

void LangManager::GetTexture(const std::string& key, const std::string& lang,
                             std::function<void(::Engine::Texture2D*)> onSuccess, OnFailed onFailed)
{
    // Textures are reached through the sprite. A sprite that does not load and one without a
    // texture end the same way, in the error entry and onFailed.
    ForEachImage<::Engine::Texture2D>(
        key, lang, "Load Texture Failed For ",
        [](::Engine::Sprite* sprite) { return sprite != nullptr ? sprite->texture() : nullptr; }, onSuccess,
        onFailed);
}

void LangManager::GetCurTexture(const std::string& key, std::function<void(::Engine::Texture2D*)> onSuccess,
                                OnFailed onFailed)
{
    GetTexture(key, CurrentOrEmpty(), std::move(onSuccess), std::move(onFailed));
}

namespace
{

::Engine::Ref<LangLuaCmpt>& AnnouncedCmpt()
{
    // A Ref rather than a plain pointer, so that a destroyed component reads as null instead of
    // dangling.
    static ::Engine::Ref<LangLuaCmpt> s_LuaCmpt;
    return s_LuaCmpt;
}

}  // namespace

void LangManager::SetLangLuaCmpt(LangLuaCmpt* cmpt)
{
    // Holds one component at a time: a new announcement replaces the last, so Lua has to fetch it
    // during the call that announces it.
    AnnouncedCmpt() = cmpt;
}

LangLuaCmpt* LangManager::GetLangLuaCmpt()
{
    return AnnouncedCmpt().Get();
}
