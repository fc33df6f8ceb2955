// Heartbeat: counts game time in Update and logs a beat whenever an interval has passed.
#include "kestrel/host/Heartbeat.h"

#include "kestrel/engine/object/Debug.h"
#include "kestrel/engine/object/GameObject.h"
#include "kestrel/engine/object/Time.h"

// Adds up frame times and pays them out as beats, carrying the rest over.
void Heartbeat::Start()
{
    Engine::Debug::Log(m_Message + " started on '" + transform()->GetPath() + "'");
}

void Heartbeat::Update()
{
    // Subtracting zero or a negative interval would never end the loop below.
    if (m_Interval <= 0)
    {
        return;
    }
    m_Elapsed += Engine::Time::deltaTime();
    // A long frame yields several beats: 2.5 at interval 1 logs two and keeps 0.5.
    while (m_Elapsed >= m_Interval)
    {
        m_Elapsed -= m_Interval;
        ++m_Beats;
        Engine::Debug::Log(m_Message + " " + std::to_string(m_Beats) + " at frame " +
                           std::to_string(Engine::Time::frameCount()));
    }
}

void Heartbeat::OnApplicationQuit()
{
    Engine::Debug::Log(m_Message + " stopped after " + std::to_string(m_Beats) + " beats");
}
