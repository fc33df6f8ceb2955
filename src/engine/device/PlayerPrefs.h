// PlayerPrefs: small typed settings (int, float, string) kept in a file under the persistent
// data folder.
#pragma once

#include <cstddef>
#include <string>

namespace Engine
{

// One key space: setting a key with another type replaces it; a getter of another type answers
// its default. Changes are written by Save (the player also saves on quit) to a temporary file
// in the same folder, flushed and renamed over "playerprefs.json", so a crash never leaves a
// torn file. The file is read by Load (the player loads at start; any use loads first if needed).
// Thread-safe.
class PlayerPrefs
{
public:
    PlayerPrefs() = delete;

    static constexpr const char* kFileName = "playerprefs.json";
    static constexpr size_t kMaxFileBytes = 8 * 1024 * 1024;

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes every preference; false (and an error entry) when the file cannot be written, in
    // which case the previous file is left as it was. Without a persistent data path nothing
    // is written (warning entry, false).
    static bool Save();
    // Replaces the preferences in memory with those of the file under the current persistent
    // data path. A missing file gives empty preferences; an unreadable or corrupt one gives
    // empty preferences and an error entry.
    static void Load();
};

}  // namespace Engine
