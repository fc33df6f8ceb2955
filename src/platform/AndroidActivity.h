// AndroidActivity: stands in for the Android framework pieces the bridges start activities with:
// the player's current activity (startActivity), android.content.Intent and android.net.Uri, on
// the Java bridge stand-in; records every intent it is asked to start.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrel/platform/JavaBridge.h"

namespace Platform
{

// An android.content.Intent as the stand-in builds it: action, data and string extras.
class AndroidIntent : public JavaObject
{
public:
    AndroidIntent();

    std::string action;
    std::string data;  // the Uri's text
    std::vector<std::pair<std::string, std::string>> extras;
};

// An android.net.Uri made by Uri.parse.
class AndroidUri : public JavaObject
{
public:
    explicit AndroidUri(std::string text);

    std::string text;
};

// Install puts the framework on the bridge: Intent() and Intent(String, Uri) with setAction,
// setData and putExtra (each answering the intent), its static ACTION_VIEW, ACTION_SENDTO,
// EXTRA_SUBJECT and EXTRA_TEXT, Uri.parse, and the current activity's startActivity. By default
// every intent starts; SetCanStart makes some fail with ActivityNotFoundException, as a device
// without a store or mail app does. Main thread only.
class AndroidActivity
{
public:
    AndroidActivity() = delete;

    struct Started
    {
        std::string action;
        std::string data;
        std::vector<std::pair<std::string, std::string>> extras;
        bool started = false;
    };

    // activity: the object to serve as the current activity (startActivity is added to it); a
    // fresh one when null.
    static void Install(std::shared_ptr<JavaObject> activity = nullptr);
    // Decides per intent whether an app handles it; null restores "every intent starts".
    static void SetCanStart(std::function<bool(const AndroidIntent&)> canStart);
    // Every startActivity since the last Reset, in order, also those that failed.
    static std::vector<Started> StartRequests();
    static void Reset();
};

}  // namespace Platform
