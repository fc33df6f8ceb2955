// NativeCallbackManager: integer ids for the buttons of native dialogs, and the callbacks they run
// when the Android side reports a dialog closed.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "kestrel/engine/object/ScriptBehaviour.h"

// A scene component held by the app root. Ids come from one process-wide counter shared by all
// instances and never reset; each callback runs at most once. Main thread only.
class NativeCallbackManager : public ::Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<::Engine::ScriptBehaviour>();
        d.Method("AddCallback", &NativeCallbackManager::AddCallback)
            .Method("AddCallbackPair", &NativeCallbackManager::AddCallbackPair)
            .Static("NextCallbackId", &NativeCallbackManager::NextCallbackId)
            .Method("OnNativeDialogClose", &NativeCallbackManager::OnNativeDialogClose)
            .Method("InvokeCallback", &NativeCallbackManager::InvokeCallback);
    }

    using Callback = std::function<void()>;

    // Stores callback (an empty one is allowed) under the next id and returns the id.
    int AddCallback(Callback callback);
    // A dialog's two buttons: stores confirm under the returned id and cancel under that id + 1
    // (taken together from the counter); when either runs, the other is removed with it.
    int AddCallbackPair(Callback confirm, Callback cancel);
    // The counter's value, then increments it (0, 1, 2, ...).
    static int NextCallbackId();
    // The Android dialog's report: msg is the closing button's id in decimal. Never throws: text
    // that is not a decimal integer, an unknown id and an error of the callback are logged.
    void OnNativeDialogClose(const std::string& msg);
    // Removes the callback (and its pair's other one) and runs it. A negative id does nothing; an
    // unknown id throws InvalidOperationException "Oops! Callback with ID '{id}' not found.".
    void InvokeCallback(int callbackId);

private:
    std::map<int, Callback> m_Callbacks;
    // Each paired id to the other one of its dialog.
    std::map<int, int> m_Partners;
    static inline int s_CallbackId = 0;
};
