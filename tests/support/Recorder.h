// Recorder: a behaviour that writes each lifecycle hook it receives to a shared trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/ScriptBehaviour.h"

namespace EngineTesting
{

using Trace = std::vector<std::string>;

// Entries read "<game object name>.<hook>". Awake comes from inside AddComponent, so the
// trace and the Awake action are static; a test sets them first and clears them after.
class Recorder : public Engine::ScriptBehaviour
{
public:
    static inline Trace* s_Trace = nullptr;
    static inline std::function<void(Recorder&)> s_OnAwake;

    // Called from each hook after it is recorded, with the hook's name.
    std::function<void(const std::string& hook)> onHook;
    int updates = 0;
    int fixedUpdates = 0;

protected:
    void Awake() override
    {
        Record("Awake");
        if (s_OnAwake)
        {
            s_OnAwake(*this);
        }
    }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override
    {
        ++fixedUpdates;
        Record("FixedUpdate");
    }
    void Update() override
    {
        ++updates;
        Record("Update");
    }
    void LateUpdate() override { Record("LateUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationFocus(bool focus) override { Record(focus ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationPause(bool pause) override { Record(pause ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Record("Quit"); }

private:
    void Record(const std::string& hook)
    {
        if (s_Trace)
        {
            s_Trace->push_back(gameObject()->name() + "." + hook);
        }
        if (onHook)
        {
            // The callback may destroy this component; copy it first.
            auto callback = onHook;
            callback(hook);
        }
    }
};

// Sets the static trace for one test and clears it after.
class TraceScope
{
public:
    explicit TraceScope(Trace& trace) { Recorder::s_Trace = &trace; }
    ~TraceScope()
    {
        Recorder::s_Trace = nullptr;
        Recorder::s_OnAwake = nullptr;
    }
};

}  // namespace EngineTesting
