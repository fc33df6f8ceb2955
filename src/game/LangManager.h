// LangManager: the game's localisation service: the language sheets, the current language and the
// lookups of settings, texts, fonts and images by language.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine
{
class Font;
class Sprite;
class Texture2D;
}  // namespace Engine

namespace Platform
{
class TMP_FontAsset;
}

class LangLuaCmpt;

// Reads the base, text and image sheets (built-in JSON text resources) once and chooses the
// language: the stored preference "LangType", else the device language on newer Android builds
// and on iOS, else "en". Changing the language raises no event; the caller sends a
// LangChangeEventArgs. Callbacks run before the call returns. Main thread only.
class LangManager
{
public:
    LangManager() = delete;

    static constexpr const char* LANG_TYPE_KEY = "LangType";
    static constexpr const char* CONFIG_BASE_FILE = "Language/ConfigData/LangBase";
    static constexpr const char* CONFIG_CS_TEXT_FILE = "Language/ConfigData/LangCSText";
    static constexpr const char* CONFIG_CS_IMG_FILE = "Language/ConfigData/LangCSImg";
    static constexpr const char* BASE_SHEET_NAME = "LangBase_Default";
    static constexpr const char* CS_TEXT_SHEET_NAME = "LangCSText_Default";
    static constexpr const char* CS_IMG_SHEET_NAME = "LangCSImg_Default";

    using OnFailed = std::function<void()>;

    // Reads the sheets and chooses the language. A sheet that is missing, does not parse or lacks
    // its rows is logged as an error and read as having no rows. A second call reads everything
    // again and rebuilds the two lists (the same list objects).
    static void Initialize();

    // The lists themselves: the language codes in sheet order and their display names (none
    // where the base sheet has no "FullName" for the language).
    static std::vector<std::string>& GetLangTypeList();
    static std::vector<std::optional<std::string>>& GetLangFullNameList();

    // The current language; when the list does not hold it, "en" becomes current and is stored.
    static std::string GetLangType();
    // The position of langType in the list; 0 when absent.
    static int GetLangTypeIndex(const std::string& langType);
    static int GetCurLangTypeIndex();
    // Makes langType current ("en" for none or empty) and stores it in "LangType".
    static void SetLangType(const std::optional<std::string>& langType);
    // SetLangType of the list entry; nothing for an index outside the list.
    static void SetLangTypeByIndex(int langIndex);

    // The value of the first row with the key that has the language; none (an error entry) else.
    static std::optional<std::string> GetBaseData(const std::string& key, const std::string& lang);
    static std::optional<std::string> GetCurBaseData(const std::string& key);
    static std::optional<std::string> GetText(const std::string& key, const std::string& lang);
    static std::optional<std::string> GetCurText(const std::string& key);

    // The font of fontKey in the current language, as the engine's UI font or as the text-rendering
    // package's font asset. "Default" calls neither callback; a failed load logs an error and calls
    // onFailed. Either callback may be empty.
    static void GetLegacyFont(const std::string& fontKey, std::function<void(::Engine::Font*)> onSuccess,
                              OnFailed onFailed);
    static void GetProFont(const std::string& fontKey,
                           std::function<void(::Platform::TMP_FontAsset*)> onSuccess, OnFailed onFailed);

    // For every image row with the key that has the language, in row order: the sprite (or its
    // texture) to onSuccess, or an error entry and onFailed. No matching row: nothing at all.
    static void GetSprite(const std::string& key, const std::string& lang,
                          std::function<void(::Engine::Sprite*)> onSuccess, OnFailed onFailed);
    static void GetCurSprite(const std::string& key, std::function<void(::Engine::Sprite*)> onSuccess,
                             OnFailed onFailed);
    static void GetTexture(const std::string& key, const std::string& lang,
                           std::function<void(::Engine::Texture2D*)> onSuccess, OnFailed onFailed);
    static void GetCurTexture(const std::string& key, std::function<void(::Engine::Texture2D*)> onSuccess,
                              OnFailed onFailed);

    // The Lua-driven component announced last; null at start and once it is destroyed.
    static void SetLangLuaCmpt(LangLuaCmpt* cmpt);
    static LangLuaCmpt* GetLangLuaCmpt();
};
