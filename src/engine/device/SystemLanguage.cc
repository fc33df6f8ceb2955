// SystemLanguage: enumerator names for logs and messages.
#include "kestrel/engine/device/SystemLanguage.h"

#include <array>
#include <cstddef>

namespace Engine
{

// Maps a language to its enumerator name by using the enum's numeric value as an index into a
// fixed table, and answers "Unknown" for values outside it. The result points to a string literal,
// so it is never null, stays valid for the whole run and must not be freed.
const char* SystemLanguageName(SystemLanguage language)
{
    // Position is the only link between a name and its enumerator: value 0 gives "Afrikaans", 10
    // gives "English" and 42 gives "Hindi". A new language therefore needs its name at the index
    // equal to its enum value, and the array length has to grow with it.
    static constexpr std::array<const char*, 44> kNames = {"Afrikaans",
                                                           "Arabic",
                                                           "Basque",
                                                           "Belarusian",
                                                           "Bulgarian",
                                                           "Catalan",
                                                           "Chinese",
                                                           "Czech",
                                                           "Danish",
                                                           "Dutch",
                                                           "English",
                                                           "Estonian",
                                                           "Faroese",
                                                           "Finnish",
                                                           "French",
                                                           "German",
                                                           "Greek",
                                                           "Hebrew",
                                                           "Hungarian",
                                                           "Icelandic",
                                                           "Indonesian",
                                                           "Italian",
                                                           "Japanese",
                                                           "Korean",
                                                           "Latvian",
                                                           "Lithuanian",
                                                           "Norwegian",
                                                           "Polish",
                                                           "Portuguese",
                                                           "Romanian",
                                                           "Russian",
                                                           "SerboCroatian",
                                                           "Slovak",
                                                           "Slovenian",
                                                           "Spanish",
                                                           "Swedish",
                                                           "Thai",
                                                           "Turkish",
                                                           "Ukrainian",
                                                           "Vietnamese",
                                                           "ChineseSimplified",
                                                           "ChineseTraditional",
                                                           "Hindi",
                                                           "Unknown"};
    // Ties the table's length to the enum: with 44 entries, Unknown must be 43. It compares the
    // length only, so the order of the names has to be kept by hand.
    static_assert(kNames.size() == static_cast<size_t>(SystemLanguage::Unknown) + 1);
    // The unsigned type lets one comparison cover both ends, since a negative value cast into the
    // enum would turn into a huge index and fail the check below.
    const auto index = static_cast<size_t>(language);
    // An enum can hold a number without an enumerator, for example after a cast from stored data;
    // 44 or more ends here instead of reading past the table.
    return index < kNames.size() ? kNames[index] : "Unknown";
}

}  // namespace Engine
