// Application: the running app as the engine reports it: its folders, its identity, the log
// and low-memory callbacks, and the quit request.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kestrel/engine/device/NetworkReachability.h"
#include "kestrel/engine/device/SystemLanguage.h"
#include "kestrel/engine/object/LogType.h"

namespace Engine
{

class Debug;
class Player;

// A log-received callback: message text, stack trace (often empty) and the entry's type.
using LogCallback =
    std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;

// Static state of the running application. The paths and identity values are set by the host
// before the first frame; the getters return copies and are safe from any thread.
class Application
{
public:
    Application() = delete;

    // Writable folder that survives app restarts.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // Writable folder the system may clear.
    static std::string temporaryCachePath();
    static void SetTemporaryCachePath(std::string path);
    // The app package's built-in, read-only folder.
    static std::string streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    // The app's data folder (where its assets live when authoring); empty unless set.
    static std::string dataPath();
    static void SetDataPath(std::string path);

    // The running platform's name as the update server's folders use it ("Android" unless set).
    static std::string platformName();
    static void SetPlatformName(std::string name);
    static bool isEditor();
    static void SetIsEditor(bool isEditor);
    static std::string version();
    static void SetVersion(std::string version);
    static std::string identifier();
    static void SetIdentifier(std::string identifier);

    // The device's user language (English unless set) and how the internet can be reached
    // (through the local network unless set); set by the host or a test.
    static SystemLanguage systemLanguage();
    static void SetSystemLanguage(SystemLanguage language);
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // The frame rate the app asks for (-1: the platform's default). Headless it is recorded
    // only; the host drives frames.
    static int targetFrameRate();
    static void SetTargetFrameRate(int frameRate);

    // Headless nothing opens: the URLs are recorded, oldest first, for the host and tests.
    static void OpenURL(const std::string& url);
    static std::vector<std::string> openedURLs();
    static void ClearOpenedURLs();

    // Called on the main thread for entries logged on the main thread; entries logged on
    // other threads never reach these. Returns an id for RemoveLogMessageReceived.
    static int AddLogMessageReceived(LogCallback callback);
    static void RemoveLogMessageReceived(int id);
    // Called for every entry, on the thread that logged it.
    static int AddLogMessageReceivedThreaded(LogCallback callback);
    static void RemoveLogMessageReceivedThreaded(int id);

    // Low-memory warnings, raised on the main thread by the player.
    static int AddLowMemoryListener(std::function<void()> listener);
    static void RemoveLowMemoryListener(int id);

    // Asks the player to stop after the current frame; the host then sends the quit event.
    static void Quit();
    static bool isQuitRequested();

    // True on the engine's main thread (the one that made the current Player, or the process's
    // first thread before that).
    static bool IsMainThread();

private:
    friend class Debug;
    friend class Player;

    static void RaiseLogMessage(const std::string& condition, const std::string& stackTrace, LogType type);
    static void RaiseLowMemory();
    static void SetMainThreadToCurrent();
    static void ClearQuitRequest();
};

}  // namespace Engine
