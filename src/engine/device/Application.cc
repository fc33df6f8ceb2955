// Application: settable values under one lock; callback lists are ListenerLists, so a callback
// may add or remove callbacks.
#include "kestrel/engine/device/Application.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GlobalState.h"
#include "kestrel/framework/core/ListenerList.h"

namespace Engine
{

namespace
{

// Holds the process-wide application settings, the quit flag and the callback lists behind one
// static State. Getters and setters go through Read and Store, which copy a value in or out under
// the state's mutex, so threads do not share references to it. Log entries and low-memory notices
// are passed straight to the registered callbacks on the thread that raises them. Which thread
// counts as main decides whether the main log callbacks hear an entry. That mutex is not held
// while callbacks run, so they may call back into these functions.
struct Values
{
    std::string persistentDataPath;
    std::string temporaryCachePath;
    std::string streamingAssetsPath;
    std::string dataPath;
    std::string platformName = "Android";
    bool isEditor = false;
    std::string version = "1.0.0";
    std::string identifier;
    SystemLanguage systemLanguage = SystemLanguage::English;
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedUrls;
    int targetFrameRate = -1;
};

template <class Fn>
using CallbackList = VEX::Kestrel::Core::ListenerList<Fn, std::mutex>;

struct State
{
    std::mutex mutex;
    Values values;
    CallbackList<LogCallback> mainLog;
    CallbackList<LogCallback> threadedLog;
    CallbackList<std::function<void()>> lowMemory;
    // The thread that first reaches GetState counts as main until SetMainThreadToCurrent is
    // called; the reset below leaves this as it is.
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> quitRequested{false};
};

State& GetState()
{
    static State state;
    return state;
}

// The values and the quit request as at start; the callback lists stay with their owners.
[[maybe_unused]] const bool s_Joined = GlobalState::Join(
    []
    {
        State& s = GetState();
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Assigning a fresh Values resets the whole struct, the recorded URLs included, so a
            // new member needs just a default initialiser to be covered.
            s.values = Values();
        }
        s.quitRequested.store(false);
    });

// Entries written by a log callback reach the callbacks again only to this depth.
constexpr int kMaxLogDepth = 4;
// Counted per thread, so nested logging on one thread does not silence entries raised on another.
thread_local int t_LogDepth = 0;

// The result is copied out before the lock_guard is destroyed. Returning a reference instead would
// let a caller read the value while another thread replaces it.
template <class M>
M Read(M Values::*field)
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.values.*field;
}

// type_identity_t keeps the value out of template deduction: M comes from the member pointer
// alone, and the argument converts to it.
template <class M>
void Store(M Values::*field, std::type_identity_t<M> value)
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values.*field = std::move(value);
}

}  // namespace

std::string Application::persistentDataPath()
{
    return Read(&Values::persistentDataPath);
}
void Application::SetPersistentDataPath(std::string path)
{
    Store(&Values::persistentDataPath, std::move(path));
}
std::string Application::temporaryCachePath()
{
    return Read(&Values::temporaryCachePath);
}
void Application::SetTemporaryCachePath(std::string path)
{
    Store(&Values::temporaryCachePath, std::move(path));
}
std::string Application::streamingAssetsPath()
{
    return Read(&Values::streamingAssetsPath);
}
void Application::SetStreamingAssetsPath(std::string path)
{
    Store(&Values::streamingAssetsPath, std::move(path));
}
std::string Application::dataPath()
{
    return Read(&Values::dataPath);
}
void Application::SetDataPath(std::string path)
{
    Store(&Values::dataPath, std::move(path));
}
std::string Application::platformName()
{
    return Read(&Values::platformName);
}
void Application::SetPlatformName(std::string name)
{
    Store(&Values::platformName, std::move(name));
}
std::string Application::version()
{
    return Read(&Values::version);
}
void Application::SetVersion(std::string version)
{
    Store(&Values::version, std::move(version));
}
std::string Application::identifier()
{
    return Read(&Values::identifier);
}
void Application::SetIdentifier(std::string identifier)
{
    Store(&Values::identifier, std::move(identifier));
}

SystemLanguage Application::systemLanguage()
{
    return Read(&Values::systemLanguage);
}
void Application::SetSystemLanguage(SystemLanguage language)
{
    Store(&Values::systemLanguage, language);
}
NetworkReachability Application::internetReachability()
{
    return Read(&Values::internetReachability);
}
void Application::SetInternetReachability(NetworkReachability reachability)
{
    Store(&Values::internetReachability, reachability);
}

int Application::targetFrameRate()
{
    return Read(&Values::targetFrameRate);
}
void Application::SetTargetFrameRate(int frameRate)
{
    Store(&Values::targetFrameRate, frameRate);
}

// Opens nothing: the address is appended to a list that openedURLs returns in call order, repeats
// included.
void Application::OpenURL(const std::string& url)
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values.openedUrls.push_back(url);
}
std::vector<std::string> Application::openedURLs()
{
    return Read(&Values::openedUrls);
}
void Application::ClearOpenedURLs()
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.values.openedUrls.clear();
}

bool Application::isEditor()
{
    return Read(&Values::isEditor);
}

void Application::SetIsEditor(bool isEditor)
{
    Store(&Values::isEditor, isEditor);
}

namespace
{

// The member pointer picks the list, so one helper serves all three. The state's mutex is not
// taken, because the lists are instantiated with a mutex type of their own.
template <class Fn>
int AddTo(CallbackList<Fn> State::*list, Fn fn)
{
    return (GetState().*list).Add(std::move(fn));
}

template <class Fn>
void RemoveFrom(CallbackList<Fn> State::*list, int id)
{
    (GetState().*list).Remove(id);
}

}  // namespace

// The returned id belongs to this list, so it must go back to RemoveLogMessageReceived and not to
// the threaded variant.
int Application::AddLogMessageReceived(LogCallback callback)
{
    return AddTo(&State::mainLog, std::move(callback));
}
void Application::RemoveLogMessageReceived(int id)
{
    RemoveFrom(&State::mainLog, id);
}

int Application::AddLogMessageReceivedThreaded(LogCallback callback)
{
    return AddTo(&State::threadedLog, std::move(callback));
}

void Application::RemoveLogMessageReceivedThreaded(int id)
{
    RemoveFrom(&State::threadedLog, id);
}

int Application::AddLowMemoryListener(std::function<void()> listener)
{
    return AddTo(&State::lowMemory, std::move(listener));
}

void Application::RemoveLowMemoryListener(int id)
{
    RemoveFrom(&State::lowMemory, id);
}

void Application::Quit()
{
    // Just raises a flag; whoever runs the program has to poll isQuitRequested and act on it. The
    // flag is atomic, so it needs no lock.
    GetState().quitRequested.store(true);
}

bool Application::isQuitRequested()
{
    return GetState().quitRequested.load();
}

void Application::ClearQuitRequest()
{
    GetState().quitRequested.store(false);
}

bool Application::IsMainThread()
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.mainThread == std::this_thread::get_id();
}

void Application::SetMainThreadToCurrent()
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Moves the main role to the caller. From then on, entries raised on the former main thread
    // reach the threaded callbacks alone.
    s.mainThread = std::this_thread::get_id();
}

// Delivers one entry to the callbacks before returning. Threaded callbacks hear it from whichever
// thread raised it; main callbacks hear it just when that is the main thread, and other entries
// are not queued for them.
void Application::RaiseLogMessage(const std::string& condition, const std::string& stackTrace, LogType type)
{
    // If each callback logs again, the entries arrive with depths 0, 1, 2 and 3 and are delivered;
    // the fifth finds depth 4 and is dropped, which ends the recursion.
    if (t_LogDepth >= kMaxLogDepth)
    {
        return;
    }
    State& s = GetState();
    bool onMain;
    {
        // The lock covers the comparison alone. Held during the callbacks, it would deadlock one
        // that reads a setting, since std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(s.mutex);
        onMain = s.mainThread == std::this_thread::get_id();
    }
    ++t_LogDepth;
    // A failing callback must not take the log down with it, nor keep the others from the entry.
    auto call = [&](const LogCallback& callback)
    {
        try
        {
            callback(condition, stackTrace, type);
        }
        catch (const std::exception& e)
        {
            // Goes to stderr and not through Debug, where a report about a failing log callback
            // could come back to that same callback.
            std::fprintf(stderr, "[Exception] a log callback failed: %s\n", e.what());
        }
        catch (...)
        {
            std::fprintf(stderr, "[Exception] a log callback failed\n");
        }
    };
    s.threadedLog.ForEach(call);
    if (onMain)
    {
        s.mainLog.ForEach(call);
    }
    // Reached even when a callback throws, because call catches everything; otherwise the thread
    // would lose one level of depth for good.
    --t_LogDepth;
}

// Each listener is guarded on its own, so one that throws is logged and the next still runs. Debug
// can be used here because these listeners are not the log callbacks.
void Application::RaiseLowMemory()
{
    GetState().lowMemory.ForEach(
        [](const std::function<void()>& listener)
        {
            try
            {
                listener();
            }
            catch (const std::exception& e)
            {
                Debug::LogException(e);
            }
            catch (...)
            {
                Debug::Write(LogType::Exception, "unknown exception in a low-memory listener");
            }
        });
}

}  // namespace Engine
