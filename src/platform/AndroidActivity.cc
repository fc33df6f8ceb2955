// AndroidActivity: the framework classes on the bridge and the record of started intents.
#include "kestrel/platform/AndroidActivity.h"

#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

// Plays the Android Intent, Uri and activity classes behind the Java bridge, so that code which
// opens links or mail through them can run and be observed. Install registers the Intent
// constructor and constants, Uri.parse and the current activity, and has to run before callers
// look these up. A caller parses a Uri, builds an Intent and passes it to startActivity, which
// asks the SetCanStart predicate and records the request for StartRequests. Predicate and record
// share one static state that has no lock, so calls must not overlap between threads.
constexpr const char* kIntentClass = "android/content/Intent";
constexpr const char* kUriClass = "android/net/Uri";

struct ActivityState
{
    // Empty means that every intent starts.
    std::function<bool(const AndroidIntent&)> canStart;
    std::vector<AndroidActivity::Started> requests;
};

ActivityState& State()
{
    static ActivityState state;
    return state;
}

// One null result covers a missing argument, a value that is not an object, a null object and an
// object of another class, so callers need a single test.
template <class T>
std::shared_ptr<T> ObjectArg(const std::vector<JavaValue>& args, size_t index)
{
    if (index >= args.size())
    {
        return nullptr;
    }
    const auto* object = std::get_if<std::shared_ptr<JavaObject>>(&args[index]);
    return object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
}

// The pointer leads into args, so it must not outlive that vector. Null means the argument is
// missing or not a string.
const std::string* StringArg(const std::vector<JavaValue>& args, size_t index)
{
    return index < args.size() ? std::get_if<std::string>(&args[index]) : nullptr;
}

// Installs the setters on this one object. Each returns the intent itself, so calls can be
// chained, and an argument of the wrong type leaves the intent unchanged without breaking the
// chain.
std::shared_ptr<AndroidIntent> MakeIntent()
{
    auto intent = std::make_shared<AndroidIntent>();
    // Weak: the object must not keep itself alive through its own methods.
    std::weak_ptr<AndroidIntent> self = intent;
    intent->InstallMethod("setAction", JavaType::Object,
                          [self](const std::vector<JavaValue>& args)
                          {
                              auto it = self.lock();
                              const std::string* action = StringArg(args, 0);
                              if (it && action)
                              {
                                  it->action = *action;
                              }
                              return JavaValue(std::shared_ptr<JavaObject>(it));
                          });
    intent->InstallMethod("setData", JavaType::Object,
                          [self](const std::vector<JavaValue>& args)
                          {
                              auto it = self.lock();
                              if (auto uri = ObjectArg<AndroidUri>(args, 0); it && uri)
                              {
                                  // Takes the text rather than the Uri object, so the intent does
                                  // not depend on the Uri afterwards.
                                  it->data = uri->text;
                              }
                              return JavaValue(std::shared_ptr<JavaObject>(it));
                          });
    intent->InstallMethod("putExtra", JavaType::Object,
                          [self](const std::vector<JavaValue>& args)
                          {
                              auto it = self.lock();
                              const std::string* name = StringArg(args, 0);
                              const std::string* value = StringArg(args, 1);
                              if (it && name && value)
                              {
                                  // Appends without looking for the name: putting the same name
                                  // twice leaves two entries, in call order. A value that is not a
                                  // string, such as a number, adds nothing.
                                  it->extras.emplace_back(*name, *value);
                              }
                              return JavaValue(std::shared_ptr<JavaObject>(it));
                          });
    return intent;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&AndroidActivity::Reset);

}  // namespace

AndroidIntent::AndroidIntent() : JavaObject(kIntentClass) {}

// Inside the parentheses, text names the parameter, not the member, so the move fills the member
// from the argument.
AndroidUri::AndroidUri(std::string text) : JavaObject(kUriClass), text(std::move(text)) {}

// Accepts a null activity and then makes a plain one; either way startActivity is installed on the
// object that becomes currentActivity.
void AndroidActivity::Install(std::shared_ptr<JavaObject> activity)
{
    JavaBridge::InstallConstructor(kIntentClass,
                                   [](const std::vector<JavaValue>& args) -> std::shared_ptr<JavaObject>
                                   {
                                       auto intent = MakeIntent();
                                       if (args.empty())
                                       {
                                           return intent;
                                       }
                                       const std::string* action = StringArg(args, 0);
                                       auto uri = ObjectArg<AndroidUri>(args, 1);
                                       // Just two forms are supported: no arguments, or an action
                                       // string with a Uri. An action alone, for example, has size
                                       // 1 and yields null.
                                       if (args.size() != 2 || !action || !uri)
                                       {
                                           return nullptr;
                                       }
                                       intent->action = *action;
                                       intent->data = uri->text;
                                       return intent;
                                   });
    for (auto [field, value] : {std::pair{"ACTION_VIEW", "android.intent.action.VIEW"},
                                std::pair{"ACTION_SENDTO", "android.intent.action.SENDTO"},
                                std::pair{"EXTRA_SUBJECT", "android.intent.extra.SUBJECT"},
                                std::pair{"EXTRA_TEXT", "android.intent.extra.TEXT"}})
    {
        JavaBridge::InstallStaticField(kIntentClass, field, JavaType::String, std::string(value));
    }
    JavaBridge::InstallStatic(
        kUriClass, "parse", JavaType::Object,
        [](const std::vector<JavaValue>& args)
        {
            const std::string* text = StringArg(args, 0);
            // A missing or non-string argument is treated like a Java null.
            if (!text)
            {
                throw JavaException("java.lang.NullPointerException: uriString");
            }
            return JavaValue(std::shared_ptr<JavaObject>(std::make_shared<AndroidUri>(*text)));
        });

    if (!activity)
    {
        activity = std::make_shared<JavaObject>("com/unity3d/player/UnityPlayerActivity");
    }
    activity->InstallMethod(
        "startActivity", JavaType::Void,
        [](const std::vector<JavaValue>& args)
        {
            auto intent = ObjectArg<AndroidIntent>(args, 0);
            // Thrown before anything is recorded, so a call without a usable intent leaves no
            // entry.
            if (!intent)
            {
                throw JavaException("java.lang.NullPointerException: intent");
            }
            ActivityState& state = State();
            // Without a predicate the intent starts. The predicate runs before the push, so if it
            // throws, the request is not recorded.
            const bool starts = !state.canStart || state.canStart(*intent);
            // Recorded before the refusal is thrown, so refused requests appear too, with starts
            // false. The fields are copied, so changing the intent later does not alter the entry.
            state.requests.push_back(Started{intent->action, intent->data, intent->extras, starts});
            if (!starts)
            {
                throw JavaException(
                    "android.content.ActivityNotFoundException: No Activity found to handle "
                    "Intent { act=" +
                    intent->action + " }");
            }
            return JavaValue();
        });
    // Published last, once startActivity is in place; the local pointer is moved from and must not
    // be used after this.
    JavaBridge::InstallStaticField(JavaBridge::kPlayerClass, "currentActivity", JavaType::Object,
                                   JavaValue(std::move(activity)));
}

void AndroidActivity::SetCanStart(std::function<bool(const AndroidIntent&)> canStart)
{
    // Passing an empty function goes back to starting every intent.
    State().canStart = std::move(canStart);
}

std::vector<AndroidActivity::Started> AndroidActivity::StartRequests()
{
    return State().requests;
}

void AndroidActivity::Reset()
{
    // Drops the predicate together with the record, so a test must set its refusal rule again. The
    // classes and activity registered by Install are not touched here.
    State() = ActivityState{};
}

}  // namespace Platform
