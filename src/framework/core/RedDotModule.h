// RedDotModule: the badge-count graph. Declared, checked for missing keys and loops by SetUp,
// then leaf changes are batched and propagated once per tick in dependency order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kestrel/framework/core/BaseModule.h"
#include "kestrel/framework/core/IRedDotModule.h"
#include "kestrel/framework/core/ListenerList.h"
#include "kestrel/framework/core/RedDotNodeType.h"

namespace VEX::Kestrel::Core::RedDot
{

// Main thread only. Works whether or not Init was called: its own two phases (building before
// SetUp, running after it) take the place of the base state guard.
class RedDotModule final : public BaseModule, public IRedDotModule
{
    class Node;

public:
    // The keys of one kind of node (or all), in insertion order. The kind is checked when the walk
    // begins, not when the range is made.
    class KeyRange
    {
    public:
        class Iterator
        {
        public:
            const std::string& operator*() const;
            Iterator& operator++()
            {
                ++m_Index;
                return *this;
            }
            bool operator==(const Iterator& other) const { return m_Index == other.m_Index; }

        private:
            friend class KeyRange;
            Iterator(const std::vector<Node*>* nodes, size_t index) : m_Nodes(nodes), m_Index(index) {}
            const std::vector<Node*>* m_Nodes;
            size_t m_Index;
        };

        Iterator begin() const;
        Iterator end() const;

    private:
        friend class RedDotModule;
        KeyRange(const RedDotModule* module, std::optional<RedDotNodeType> nodeType)
            : m_Module(module), m_NodeType(nodeType)
        {
        }
        const std::vector<Node*>* Nodes(bool check) const;

        const RedDotModule* m_Module;
        std::optional<RedDotNodeType> m_NodeType;
    };

    RedDotModule();
    ~RedDotModule() override;

    bool IsSetUp() const override { return m_SetUp; }
    void AddOnSetUp(const Delegate<void()>& callback) override;
    void RemoveOnSetUp(const Delegate<void()>& callback) override;

    void AddLeaf(const std::string& key) override;
    void AddLeaves(const std::vector<std::string>* keys) override;
    void AddNonLeaf(const std::string& key, NonLeafOperation operation,
                    const std::vector<std::string>* dependencies) override;
    void SetUp() override;

    void SetLeafValue(const std::string& key, int32_t value) override;
    int32_t GetValue(const std::string& key) const override;
    void AddObserver(const std::string& key, std::shared_ptr<IRedDotObserver> observer) override;
    bool RemoveObserver(const std::string& key, const std::shared_ptr<IRedDotObserver>& observer) override;

    bool HasNode(const std::string& key) const;
    bool HasNode(const std::string& key, RedDotNodeType nodeType) const;
    RedDotNodeType GetNodeType(const std::string& key) const;
    KeyRange GetNodeKeys(RedDotNodeType nodeType) const;
    KeyRange GetNodeKeys() const;
    int32_t NodeCount() const;
    int32_t GetNodeCount(RedDotNodeType nodeType) const;
    std::vector<std::string> GetDependencies(const std::string& key) const;
    int32_t GetDependencyCount(const std::string& key) const;
    std::vector<std::string> GetReverseDependencies(const std::string& key) const;
    int32_t GetReverseDependencyCount(const std::string& key) const;

    // Propagates the leaf changes made since the last tick; the times are not used. A call made
    // from an observer during a tick does nothing: its changes wait for the next tick.
    void Update(TimeStruct timeStruct) override;

private:
    class LeafNode;
    class NonLeafNode;

    // Key to node, walked in insertion order; shaped for the loop search (key_type, mapped_type,
    // find, iteration over (key, node) pairs).
    template <class T>
    class OrderedMap
    {
    public:
        using key_type = std::string;
        using mapped_type = T*;
        using Entries = std::vector<std::pair<std::string, T*>>;

        typename Entries::const_iterator begin() const { return m_Entries.begin(); }
        typename Entries::const_iterator end() const { return m_Entries.end(); }
        typename Entries::const_iterator find(const std::string& key) const
        {
            auto it = m_Index.find(key);
            return it == m_Index.end() ? m_Entries.end()
                                       : m_Entries.begin() + static_cast<ptrdiff_t>(it->second);
        }
        T* Get(const std::string& key) const
        {
            auto it = m_Index.find(key);
            return it == m_Index.end() ? nullptr : m_Entries[it->second].second;
        }
        void Add(const std::string& key, T* node)
        {
            m_Index.emplace(key, m_Entries.size());
            m_Entries.emplace_back(key, node);
            m_Order.push_back(node);
        }
        size_t Count() const { return m_Entries.size(); }
        const std::vector<Node*>& Order() const { return m_Order; }

    private:
        Entries m_Entries;
        std::unordered_map<std::string, size_t> m_Index;
        std::vector<Node*> m_Order;
    };

    void CheckNotSetUp() const;
    void CheckSetUp() const;
    static void CheckKey(const std::string& key, const char* paramName);
    static void CheckNodeType(RedDotNodeType nodeType);
    void CheckNewKey(const std::string& key, const char* paramName) const;
    Node& NodeOrThrow(const std::string& key) const;
    void AddLeafNode(const std::string& key);

    void AddNodeRow();
    void MarkAbove(uint32_t leaf);
    void Recalculate(uint32_t start);
    // Computes the node's value and tells its observers when it changed.
    void Recompute(uint32_t node);
    // Calls the node's observers; only for a node that has some.
    void Notify(uint32_t node);
    void RestoreModifiedLeaves();

    OrderedMap<LeafNode> m_LeafNodes;
    OrderedMap<Node> m_Nodes;
    OrderedMap<NonLeafNode> m_NonLeafNodes;
    // Changed leaves (by id), in the order first changed; m_Modified tells membership.
    std::vector<uint32_t> m_LeafKeysWithModifiedValue;
    // Non-leaves marked this tick, in marking order, each with the stamp it was marked under; an
    // entry whose node carries another stamp (or none) has been unmarked.
    std::vector<std::pair<uint32_t, uint64_t>> m_KeysNeedingRecalc;
    std::vector<std::shared_ptr<IRedDotObserver>> m_ObserverListCopied;
    bool m_SetUp = false;
    ListenerList<Delegate<void()>> m_OnSetUp;

    std::vector<std::unique_ptr<Node>> m_Storage;

    // What a tick reads, per node id (the node's place in m_Nodes), in flat arrays so that a
    // tick walks no node objects.
    std::vector<int32_t> m_Values;
    std::vector<uint8_t> m_Kinds;     // see RedDotModule.cc
    std::vector<uint8_t> m_Observed;  // whether the node has observers
    std::vector<uint8_t> m_Modified;  // leaves: in m_LeafKeysWithModifiedValue
    // Non-leaves: non-zero while marked for recalculation, the stamp of its m_KeysNeedingRecalc entry.
    std::vector<uint64_t> m_MarkStamps;
    // Filled by SetUp: each node's dependencies and reverse dependencies, as ids, the ones of
    // node i at [Start[i], Start[i + 1]).
    std::vector<uint32_t> m_DependencyStart;
    std::vector<uint32_t> m_DependencyIds;
    std::vector<uint32_t> m_ReverseStart;
    std::vector<uint32_t> m_ReverseIds;
    // The dependencies that are non-leaves, in the same order.
    std::vector<uint32_t> m_NonLeafDependencyStart;
    std::vector<uint32_t> m_NonLeafDependencyIds;

    // The leaves the running tick took over; SetLeafValue during the tick records for the next one.
    std::vector<uint32_t> m_TickLeaves;
    // Reused walk stacks, so deep graphs never recurse: (node id, next edge) for recomputing,
    // the nodes still to reach for marking.
    std::vector<std::pair<uint32_t, uint32_t>> m_WalkStack;
    std::vector<uint32_t> m_MarkStack;
    uint64_t m_NextMarkStamp = 1;
    bool m_Ticking = false;
};

}  // namespace VEX::Kestrel::Core::RedDot
