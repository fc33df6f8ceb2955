// NativeAppMarket: opens the app's page in the platform's app store (rating, forced update) and
// the mail composer for support mail.
#pragma once

#include <string>
#include <string_view>

// Stateless but for the store's web address, a deployment setting. Android objects are released
// as each step ends, also on failure. Main thread only.
class NativeAppMarket
{
public:
    NativeAppMarket() = delete;

    static constexpr const char* kStoreUrlPrefix = "market://details?id=";

    // The store's web details page of an app ("https://host/path"); the rating fallback adds the
    // bundle identifier as its query parameter "id". Empty (the default): no fallback page.
    static void SetStoreWebPage(std::string_view url);

    // Opens "market://details?id=" followed by the app's bundle identifier.
    static void OpenAppStore();
    // Starts a view intent on the store link from the current activity; when that fails, opens
    // the store's web page for the app (logged as an error when no page is set). The bridge's
    // errors before the start (no activity, off Android) reach the caller.
    static void OpenAppRate();
    // Starts a "mailto:" send intent to toMail with the subject and body; when the start fails,
    // logs "open email catch" and opens supportUrl.
    static void OpenSupportToEmail(const std::string& toMail, const std::string& subject,
                                   const std::string& body, const std::string& supportUrl);
};
