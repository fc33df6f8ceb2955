// DataUtils: byte and text conversions, the query-text parser, and the deployment settings the
// online services need (cipher and signing keys, the Lua script key, the server URLs).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

// The settings are secrets shared with the game server and the published script bundles: they
// come from the deployment configuration at start, are checked against their forms, and never
// appear in a message (errors name the setting, never its value). Safe from any thread.
class DataUtils
{
public:
    DataUtils() = delete;

    // count bytes of copyFrom at offsetFrom into copyTo at offsetTo; ranges outside either
    // array fail.
    static void CopyBytes(std::span<uint8_t> copyTo, int offsetTo, std::span<const uint8_t> copyFrom,
                          int offsetFrom, int count);
    // The text's UTF-8 bytes (the default encoding here is UTF-8, so both are the same).
    static std::vector<uint8_t> StringToBytes(std::string_view str);
    static std::vector<uint8_t> StringToUTFBytes(std::string_view str);
    // The bytes as text, white space trimmed at both ends.
    static std::string BytesToString(std::span<const uint8_t> bytes);
    // key=value pairs joined by "&"; the first occurrence of a key wins, pieces without "=" are
    // skipped, parts after the second are ignored. Nothing for an empty text.
    static std::optional<std::map<std::string, std::string>> HttpGetInfo(std::string_view info);
    // A fresh copy of the 31-byte Lua script key; fails when it is not set.
    static std::vector<uint8_t> GetBundleEncryptData();

    // Reads the settings from the deployment configuration, a JSON object of which every member is
    // optional: "ScriptKey" (Base64 of 31 bytes), "AccessKey", "PublicKey", "SignPrefix",
    // "DataSignAddend" (number), "LogSignText", "ServerUrls" (array of http/https URLs). Members
    // that are present are checked and set; nothing is set when any of them fails.
    static void LoadDeploymentSettings(std::string_view json);
    // The same from a configuration already parsed (a JSON object).
    static void LoadDeploymentSettings(const rapidjson::Value& document);
    // The deployment configuration parsed as a JSON object (at most 64 KiB, iterative parser), for
    // every reader of that file; fails with FormatException saying why.
    static void ParseDeploymentConfiguration(std::string_view json, rapidjson::Document& document);
    static constexpr size_t kMaxDeploymentConfigurationBytes = 64 * 1024;

    static constexpr size_t kScriptKeyLength = 31;
    // Each setter checks the setting's form and fails with ArgumentException naming it.
    static void SetScriptKey(std::span<const uint8_t> key);    // 31 bytes
    static void SetAccessKey(std::string_view key);            // 10 ASCII characters
    static void SetPublicKey(std::string_view key);            // 16 printable ASCII characters
    static void SetSignPrefix(std::string_view prefix);        // 4 lower-case ASCII letters
    static void SetDataSignAddend(int64_t addend);             // positive
    static void SetLogSignText(std::string_view text);         // 4 characters, 12 bytes of UTF-8
    static void SetServerUrls(std::vector<std::string> urls);  // http or https URLs

    // Each getter fails with InvalidOperationException "The deployment setting <NAME> is not set."
    static std::string AccessKey();
    static std::string PublicKey();
    static std::string SignPrefix();
    static int64_t DataSignAddend();
    static std::string LogSignText();
    static std::vector<std::string> ServerUrls();

    // Forgets every setting (a new deployment configuration, or a test).
    static void ClearDeploymentSettings();
};
