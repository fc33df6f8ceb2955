// PlayableGraph: the roots advance by their own speed; the first root's time is what is applied.
#include "kestrel/engine/playables/PlayableGraph.h"

#include <string>

#include "kestrel/engine/object/EngineException.h"

namespace Engine
{

Playable& PlayableGraph::GetRootPlayable(int index)
{
    if (!m_Valid || index < 0 || index >= GetRootPlayableCount())
    {
        throw EngineException("GetRootPlayable: no root playable " + std::to_string(index) +
                              " in this graph.");
    }
    return m_Roots[static_cast<size_t>(index)];
}

void PlayableGraph::Evaluate(float deltaTime)
{
    if (!m_Valid)
    {
        throw EngineException("Evaluate: the playable graph is not valid.");
    }
    for (Playable& root : m_Roots)
    {
        root.time += static_cast<double>(deltaTime) * root.speed;
    }
    m_Evaluated.push_back(m_Roots.front().time);
}

void PlayableGraph::Build()
{
    m_Valid = true;
    m_Roots.assign(1, Playable{});
    m_Evaluated.clear();
}

}  // namespace Engine
