// Heartbeat: a sample component that writes a log line at a fixed interval of game time.
#pragma once

#include <string>

#include "kestrel/engine/object/ScriptBehaviour.h"

// Shows the player loop running: one log entry per interval, counting the beats. It stands in
// for the game's composition root until the first scene carries the real one.
class Heartbeat : public Engine::ScriptBehaviour
{
public:
    // Scene fields and script members, declared once (see engine/object/SceneTypeRegistrar.h).
    template <class D>
    static void Describe(D& d)
    {
        d.template Base<Engine::ScriptBehaviour>();
        d.Field("m_Interval", &Heartbeat::m_Interval).Field("m_Message", &Heartbeat::m_Message);
    }

    float m_Interval = 1.0f;
    std::string m_Message = "heartbeat";

    int beats() const { return m_Beats; }

protected:
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

private:
    float m_Elapsed = 0;
    int m_Beats = 0;
};
