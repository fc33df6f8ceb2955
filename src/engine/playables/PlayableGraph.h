// PlayableGraph: the graph a director builds to play its asset: root playables with their speed
// and time, and the times it was evaluated at.
#pragma once

#include <vector>

namespace Engine
{

// Stands for one root node of the engine's playable graph: its local time and speed.
struct Playable
{
    double time = 0;
    double speed = 1;
};

// Stands for the engine's playable graph. Evaluating it stands for applying the asset's state at
// the root's time; the times it was evaluated at are kept so a test reads back what was applied.
// Invalid until built; destroying it keeps that record. Main thread only.
class PlayableGraph
{
public:
    bool IsValid() const { return m_Valid; }
    int GetRootPlayableCount() const { return static_cast<int>(m_Roots.size()); }
    // Throws EngineException for an index outside the roots or on an invalid graph.
    Playable& GetRootPlayable(int index);
    // Advances every root by deltaTime times its speed, then applies the state at the first root's
    // time. Throws EngineException on an invalid graph.
    void Evaluate(float deltaTime = 0);
    const std::vector<double>& evaluatedTimes() const { return m_Evaluated; }

    // One root at time 0, speed 1; the record starts anew.
    void Build();
    void Destroy() { m_Valid = false; }

private:
    bool m_Valid = false;
    std::vector<Playable> m_Roots;
    std::vector<double> m_Evaluated;
};

}  // namespace Engine
