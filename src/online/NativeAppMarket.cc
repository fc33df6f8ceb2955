// NativeAppMarket: the store link, the view and mail intents and their fallbacks.
#include "kestrel/online/NativeAppMarket.h"

#include <mutex>

#include "kestrel/engine/device/Application.h"
#include "kestrel/framework/core/engine/Log.h"
#include "kestrel/platform/JavaBridge.h"

using Platform::JavaBridge;
using Platform::JavaObject;
using Platform::JavaType;
using Platform::JavaValue;
using VEX::Kestrel::Engine::Log;

namespace
{

// Opens store pages and the mail composer by building Android intents through JavaBridge, with a
// web page as the way out when an intent does not start. OpenAppRate and OpenSupportToEmail both
// create an intent, hand it to StartActivity and act on its result, while OpenAppStore goes
// straight to OpenURL. The one piece of shared state is the store web page, written by
// SetStoreWebPage and read by OpenAppRate under a lock.
constexpr const char* kIntentClass = "android.content.Intent";
constexpr const char* kUriClass = "android.net.Uri";

struct Settings
{
    std::mutex lock;
    std::string storeWebPage;
};

// A function-local static is built on first use, so the address can be set however early in
// start-up.
Settings& CurrentSettings()
{
    static Settings settings;
    return settings;
}

std::shared_ptr<JavaObject> AsObject(JavaValue value)
{
    // get_if gives null for a value of another kind, so a result that is not an object becomes a
    // null pointer instead of an exception.
    auto* object = std::get_if<std::shared_ptr<JavaObject>>(&value);
    return object ? *object : nullptr;
}

std::string IntentConstant(const char* name)
{
    return std::get<std::string>(JavaBridge::GetStatic(kIntentClass, name, JavaType::String));
}

std::shared_ptr<JavaObject> ParseUri(const std::string& text)
{
    return AsObject(JavaBridge::CallStatic(kUriClass, "parse", {text}, JavaType::Object));
}

// Starts the intent from the current activity; false when the start itself raised.
bool StartActivity(const std::shared_ptr<JavaObject>& intent)
{
    // Fetched outside the try, so a missing activity is not mistaken for a start that failed.
    const std::shared_ptr<JavaObject> activity = JavaBridge::CurrentActivity();
    try
    {
        JavaBridge::CallMethod(activity, "startActivity", {intent}, JavaType::Void);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

}  // namespace

void NativeAppMarket::SetStoreWebPage(std::string_view url)
{
    Settings& settings = CurrentSettings();
    std::lock_guard guard(settings.lock);
    settings.storeWebPage = std::string(url);
}

void NativeAppMarket::OpenAppStore()
{
    ::Engine::Application::OpenURL(std::string(kStoreUrlPrefix) + ::Engine::Application::identifier());
}

void NativeAppMarket::OpenAppRate()
{
    const std::string identifier = ::Engine::Application::identifier();
    const std::shared_ptr<JavaObject> uri = ParseUri(kStoreUrlPrefix + identifier);
    const std::shared_ptr<JavaObject> intent =
        JavaBridge::NewObject(kIntentClass, {IntentConstant("ACTION_VIEW"), uri});
    if (StartActivity(intent))
    {
        return;
    }
    std::string page;
    {
        Settings& settings = CurrentSettings();
        std::lock_guard guard(settings.lock);
        // Copied so that the lock is not held while the URL opens.
        page = settings.storeWebPage;
    }
    // A page that already has a query is extended: "page?x=1" becomes "page?x=1&id=" plus the
    // identifier, and "page" becomes "page?id=" plus it.
    if (page.empty())
    {
        Log::Error("[NativeAppMarket OpenAppRate] No store app opened and no store web page is set.");
        return;
    }
    ::Engine::Application::OpenURL(page + (page.find('?') == std::string::npos ? "?id=" : "&id=") +
                                   identifier);
}

void NativeAppMarket::OpenSupportToEmail(const std::string& toMail, const std::string& subject,
                                         const std::string& body, const std::string& supportUrl)
{
    const std::shared_ptr<JavaObject> intent = JavaBridge::NewObject(kIntentClass, {});
    JavaBridge::CallMethod(intent, "setAction", {IntentConstant("ACTION_SENDTO")}, JavaType::Object);
    JavaBridge::CallMethod(intent, "setData", {ParseUri("mailto:" + toMail)}, JavaType::Object);
    // Subject and body travel as extras rather than inside the "mailto:" text, so they need no
    // percent-encoding.
    JavaBridge::CallMethod(intent, "putExtra", {IntentConstant("EXTRA_SUBJECT"), subject}, JavaType::Object);
    JavaBridge::CallMethod(intent, "putExtra", {IntentConstant("EXTRA_TEXT"), body}, JavaType::Object);
    if (!StartActivity(intent))
    {
        Log::Info("open email catch");
        ::Engine::Application::OpenURL(supportUrl);
    }
}
