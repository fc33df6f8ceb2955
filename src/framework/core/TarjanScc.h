// Algorithm::Graph::TarjanScc: strongly connected components of a keyed graph, searched with an
// explicit stack so that the depth of the graph never bounds the depth of the call stack.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kestrel/framework/core/Exceptions.h"

namespace VEX::Kestrel::Core::Algorithm::Graph
{

// Equality of two keys; an empty function stands for the key type's own ==.
template <class K>
using KeyEqualFunc = std::function<bool(const K&, const K&)>;

// Successor keys of a vertex, or nullptr for none. The sequence must stay valid during the search.
template <class K, class V>
using SuccessorKeysFunc = std::function<const std::vector<K>*(const V&)>;

// One search over `vertices` (any map with find/end and iteration in the order to search).
// Components are listed in completion order, each in pop order (root last).
template <class Map>
class TarjanSccExecutor
{
public:
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;

    TarjanSccExecutor(const Map& vertices, KeyEqualFunc<K> keyEqualFunc,
                      SuccessorKeysFunc<K, V> getSuccessorKeysFunc, bool includeSingleVertices,
                      std::vector<std::vector<K>>& sccs)
        : m_Vertices(vertices),
          m_KeyEqualFunc(std::move(keyEqualFunc)),
          m_GetSuccessorKeysFunc(std::move(getSuccessorKeysFunc)),
          m_IncludeSingleVertices(includeSingleVertices),
          m_Sccs(sccs)
    {
    }

    void Execute()
    {
        for (const auto& entry : m_Vertices)
        {
            if (!m_Indices.contains(entry.first))
            {
                Visit(entry.first);
            }
        }
    }

private:
    // A vertex whose successors are being walked: what the recursive form keeps in its frame.
    struct Frame
    {
        K Key;
        const std::vector<K>* Successors;
        size_t Next;
    };

    const V& VertexOf(const K& key) const
    {
        auto it = m_Vertices.find(key);
        if (it == m_Vertices.end())
        {
            throw KeyNotFoundException("The given key was not present in the dictionary.");
        }
        return it->second;
    }

    void Enter(const K& key)
    {
        m_Indices.emplace(key, m_Index);
        m_LowLinks.emplace(key, m_Index);
        ++m_Index;
        m_Stack.push_back(key);
        m_StackKeys.insert(key);
        m_Frames.push_back(Frame{key, m_GetSuccessorKeysFunc(VertexOf(key)), 0});
    }

    void Visit(const K& start)
    {
        Enter(start);
        while (!m_Frames.empty())
        {
            Frame& frame = m_Frames.back();
            if (frame.Successors != nullptr && frame.Next < frame.Successors->size())
            {
                const K& successor = (*frame.Successors)[frame.Next++];
                if (!m_Indices.contains(successor))
                {
                    // Enter may grow m_Frames; `frame` is not used again in this turn.
                    Enter(successor);
                }
                else if (m_StackKeys.contains(successor))
                {
                    int& low = m_LowLinks.at(frame.Key);
                    low = std::min(low, m_Indices.at(successor));
                }
                continue;
            }

            K key = std::move(frame.Key);
            m_Frames.pop_back();
            Finish(key);
            if (!m_Frames.empty())
            {
                int& parentLow = m_LowLinks.at(m_Frames.back().Key);
                parentLow = std::min(parentLow, m_LowLinks.at(key));
            }
        }
    }

    void Finish(const K& key)
    {
        if (m_LowLinks.at(key) != m_Indices.at(key))
        {
            return;
        }
        std::vector<K> scc;
        while (true)
        {
            if (m_Stack.empty())
            {
                throw InvalidOperationException("Stack empty.");
            }
            K popped = std::move(m_Stack.back());
            m_Stack.pop_back();
            m_StackKeys.erase(popped);
            scc.push_back(std::move(popped));
            if (m_KeyEqualFunc(scc.back(), key))
            {
                break;
            }
        }
        if (scc.size() > 1 || m_IncludeSingleVertices || HasSelfLoop(scc.front()))
        {
            m_Sccs.push_back(std::move(scc));
        }
    }

    bool HasSelfLoop(const K& key) const
    {
        const std::vector<K>* successors = m_GetSuccessorKeysFunc(VertexOf(key));
        if (successors == nullptr)
        {
            return false;
        }
        for (const K& successor : *successors)
        {
            if (successor == key)
            {
                return true;
            }
        }
        return false;
    }

    const Map& m_Vertices;
    KeyEqualFunc<K> m_KeyEqualFunc;
    SuccessorKeysFunc<K, V> m_GetSuccessorKeysFunc;
    bool m_IncludeSingleVertices;
    std::vector<std::vector<K>>& m_Sccs;
    std::unordered_map<K, int> m_Indices;
    std::unordered_map<K, int> m_LowLinks;
    int m_Index = 0;
    std::vector<K> m_Stack;
    std::unordered_set<K> m_StackKeys;
    std::vector<Frame> m_Frames;
};

template <class K>
const KeyEqualFunc<K>& DefaultKeyEqualFunc()
{
    static const KeyEqualFunc<K> s_Equal = [](const K& a, const K& b) { return a == b; };
    return s_Equal;
}

// Fills `sccs` (emptied first) with the strongly connected components of the graph. Single
// vertices count only with includeSingleVertices, or when they have an edge to themselves.
template <class Map>
void TarjanScc(const Map* vertices, KeyEqualFunc<typename Map::key_type> keyEqualFunc,
               SuccessorKeysFunc<typename Map::key_type, typename Map::mapped_type> getSuccessorKeysFunc,
               bool includeSingleVertices, std::vector<std::vector<typename Map::key_type>>* sccs)
{
    if (vertices == nullptr)
    {
        throw ArgumentNullException("vertices");
    }
    if (!getSuccessorKeysFunc)
    {
        throw ArgumentNullException("getSuccessorKeysFunc");
    }
    if (sccs == nullptr)
    {
        throw ArgumentNullException("sccs");
    }
    if (!keyEqualFunc)
    {
        keyEqualFunc = DefaultKeyEqualFunc<typename Map::key_type>();
    }
    sccs->clear();
    TarjanSccExecutor<Map>(*vertices, std::move(keyEqualFunc), std::move(getSuccessorKeysFunc),
                           includeSingleVertices, *sccs)
        .Execute();
}

// The same search into a new list.
template <class Map>
std::vector<std::vector<typename Map::key_type>> TarjanScc(
    const Map* vertices, KeyEqualFunc<typename Map::key_type> keyEqualFunc,
    SuccessorKeysFunc<typename Map::key_type, typename Map::mapped_type> getSuccessorKeysFunc,
    bool includeSingleVertices)
{
    if (vertices == nullptr)
    {
        throw ArgumentNullException("vertices");
    }
    if (!getSuccessorKeysFunc)
    {
        throw ArgumentNullException("getSuccessorKeysFunc");
    }
    std::vector<std::vector<typename Map::key_type>> sccs;
    TarjanScc(vertices, std::move(keyEqualFunc), std::move(getSuccessorKeysFunc), includeSingleVertices,
              &sccs);
    return sccs;
}

}  // namespace VEX::Kestrel::Core::Algorithm::Graph
