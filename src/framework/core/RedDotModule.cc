// RedDotModule: nodes carry their own per-tick flags (modified, marked) so that a tick touches
// only the nodes above the changed leaves, walks with reusable stacks and allocates nothing.
#include "framework/core/RedDotModule.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "framework/core/Exceptions.h"
#include "framework/core/TarjanScc.h"
#include "framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::RedDot
{

class RedDotModule::Node
{
public:
    explicit Node(std::string key) : Key(std::move(key)) {}
    virtual ~Node() = default;
    virtual RedDotNodeType Type() const = 0;

    const std::string Key;
    int32_t Value = 0;
    // Filled by SetUp: the keys of the non-leaves that depend on this node, and those nodes.
    std::vector<std::string> ReverseDependencies;
    std::vector<NonLeafNode*> ReverseDependencyNodes;
    std::vector<std::shared_ptr<IRedDotObserver>> Observers;
};

class RedDotModule::LeafNode final : public Node
{
public:
    using Node::Node;
    RedDotNodeType Type() const override { return RedDotNodeType::Leaf; }

    bool Modified = false;
};

class RedDotModule::NonLeafNode final : public Node
{
public:
    NonLeafNode(std::string key, NonLeafOperation operation, std::vector<std::string> dependencies)
        : Node(std::move(key)), Operation(operation), Dependencies(std::move(dependencies))
    {
    }
    RedDotNodeType Type() const override { return RedDotNodeType::NonLeaf; }

    int32_t Compute() const
    {
        if (Operation == NonLeafOperation::Or)
        {
            for (const Node* dependency : DependencyNodes)
            {
                if (dependency->Value != 0)
                {
                    return 1;
                }
            }
            return 0;
        }
        // Summed wide and held at the 32-bit bounds rather than wrapping round.
        int64_t total = 0;
        for (const Node* dependency : DependencyNodes)
        {
            total += dependency->Value;
        }
        return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                         std::numeric_limits<int32_t>::max()));
    }

    const NonLeafOperation Operation;
    // Without duplicates, in the order first given; resolved to nodes by SetUp.
    const std::vector<std::string> Dependencies;
    std::vector<Node*> DependencyNodes;
    // Non-zero while marked for recalculation: the stamp of its entry in m_KeysNeedingRecalc.
    uint64_t MarkStamp = 0;
};

const std::string& RedDotModule::KeyRange::Iterator::operator*() const
{
    return (*m_Nodes)[m_Index]->Key;
}

const std::vector<RedDotModule::Node*>* RedDotModule::KeyRange::Nodes(bool check) const
{
    if (!m_NodeType)
    {
        return &m_Module->m_Nodes.Order();
    }
    switch (*m_NodeType)
    {
        case RedDotNodeType::Leaf:
            return &m_Module->m_LeafNodes.Order();
        case RedDotNodeType::NonLeaf:
            return &m_Module->m_NonLeafNodes.Order();
    }
    if (check)
    {
        CheckNodeType(*m_NodeType);
    }
    return nullptr;
}

RedDotModule::KeyRange::Iterator RedDotModule::KeyRange::begin() const
{
    return Iterator(Nodes(true), 0);
}

RedDotModule::KeyRange::Iterator RedDotModule::KeyRange::end() const
{
    const std::vector<Node*>* nodes = Nodes(false);
    return Iterator(nodes, nodes ? nodes->size() : 0);
}

RedDotModule::RedDotModule() = default;
RedDotModule::~RedDotModule() = default;

void RedDotModule::AddOnSetUp(const Delegate<void()>& callback)
{
    if (callback)
    {
        m_OnSetUp.push_back(callback);
    }
}

void RedDotModule::RemoveOnSetUp(const Delegate<void()>& callback)
{
    auto it = std::find(m_OnSetUp.rbegin(), m_OnSetUp.rend(), callback);
    if (it != m_OnSetUp.rend())
    {
        m_OnSetUp.erase(std::next(it).base());
    }
}

void RedDotModule::CheckNotSetUp() const
{
    if (m_SetUp)
    {
        throw InvalidOperationException("Cannot be done after setting up.");
    }
}

void RedDotModule::CheckSetUp() const
{
    if (!m_SetUp)
    {
        throw InvalidOperationException("Cannot be done before setting up.");
    }
}

void RedDotModule::CheckKey(const std::string& key, const char* paramName)
{
    if (key.empty())
    {
        throw ArgumentException("Invalid key.", paramName);
    }
}

void RedDotModule::CheckNodeType(RedDotNodeType nodeType)
{
    if (nodeType != RedDotNodeType::Leaf && nodeType != RedDotNodeType::NonLeaf)
    {
        throw ArgumentException(Utility::Text::Format("Unknown node type [{0}].", static_cast<int32_t>(nodeType)),
                                "nodeType");
    }
}

void RedDotModule::CheckNewKey(const std::string& key, const char* paramName) const
{
    if (m_Nodes.Get(key) != nullptr)
    {
        throw ArgumentException("Key [" + key + "] already exists.", paramName);
    }
}

RedDotModule::Node& RedDotModule::NodeOrThrow(const std::string& key) const
{
    Node* node = m_Nodes.Get(key);
    if (node == nullptr)
    {
        throw InvalidOperationException("There is no node with key [" + key + "].");
    }
    return *node;
}

void RedDotModule::AddLeafNode(const std::string& key)
{
    auto* leaf = static_cast<LeafNode*>(m_Storage.emplace_back(std::make_unique<LeafNode>(key)).get());
    m_LeafNodes.Add(key, leaf);
    m_Nodes.Add(key, leaf);
}

void RedDotModule::AddLeaf(const std::string& key)
{
    CheckNotSetUp();
    CheckKey(key, "key");
    CheckNewKey(key, "key");
    AddLeafNode(key);
}

void RedDotModule::AddLeaves(const std::vector<std::string>* keys)
{
    CheckNotSetUp();
    if (keys == nullptr)
    {
        throw ArgumentNullException("keys");
    }
    for (const std::string& key : *keys)
    {
        CheckKey(key, "keys");
        CheckNewKey(key, "keys");
        AddLeafNode(key);
    }
}

void RedDotModule::AddNonLeaf(const std::string& key, NonLeafOperation operation,
                              const std::vector<std::string>* dependencies)
{
    CheckNotSetUp();
    CheckKey(key, "key");
    CheckNewKey(key, "key");
    if (operation != NonLeafOperation::Or && operation != NonLeafOperation::Sum)
    {
        throw ArgumentException(
            Utility::Text::Format("Unknown non-leaf operation [{0}].", static_cast<int32_t>(operation)), "operation");
    }
    if (dependencies == nullptr)
    {
        throw ArgumentNullException("dependencies");
    }
    std::vector<std::string> unique;
    std::unordered_set<std::string> seen;
    for (const std::string& dependency : *dependencies)
    {
        CheckKey(dependency, "dependencies");
        if (seen.insert(dependency).second)
        {
            unique.push_back(dependency);
        }
    }
    if (unique.empty())
    {
        throw InvalidOperationException("Non-leaf node must depends on something");
    }
    auto* node = static_cast<NonLeafNode*>(
        m_Storage.emplace_back(std::make_unique<NonLeafNode>(key, operation, std::move(unique))).get());
    m_NonLeafNodes.Add(key, node);
    m_Nodes.Add(key, node);
}

void RedDotModule::SetUp()
{
    CheckNotSetUp();
    for (const auto& [key, node] : m_Nodes)
    {
        if (node->Type() != RedDotNodeType::NonLeaf)
        {
            continue;
        }
        for (const std::string& dependency : static_cast<const NonLeafNode*>(node)->Dependencies)
        {
            if (m_Nodes.Get(dependency) == nullptr)
            {
                throw InvalidOperationException("Key [" + dependency + "] in [" + key +
                                                "]'s dependencies doesn't exist.");
            }
        }
    }

    auto successors = [](Node* const& node) -> const std::vector<std::string>* {
        return node->Type() == RedDotNodeType::NonLeaf ? &static_cast<const NonLeafNode*>(node)->Dependencies
                                                       : nullptr;
    };
    auto sccs = Algorithm::Graph::TarjanScc(&m_Nodes, nullptr, successors, false);
    if (!sccs.empty())
    {
        std::string message = "Loop dependency detected. One strongly connected components shown as follows:\n[";
        for (size_t i = 0; i < sccs[0].size(); ++i)
        {
            message += (i > 0 ? ", " : "") + sccs[0][i];
        }
        message += "]";
        throw InvalidOperationException(message);
    }

    for (const auto& [key, node] : m_NonLeafNodes)
    {
        for (const std::string& dependency : node->Dependencies)
        {
            Node* target = m_Nodes.Get(dependency);
            target->ReverseDependencies.push_back(key);
            target->ReverseDependencyNodes.push_back(node);
            node->DependencyNodes.push_back(target);
        }
    }

    m_SetUp = true;
    std::vector<Delegate<void()>> callbacks = m_OnSetUp;
    for (const auto& callback : callbacks)
    {
        callback();
    }
}

void RedDotModule::SetLeafValue(const std::string& key, int32_t value)
{
    CheckSetUp();
    CheckKey(key, "key");
    if (value < 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be non-negative.");
    }
    LeafNode* leaf = m_LeafNodes.Get(key);
    if (leaf == nullptr)
    {
        throw InvalidOperationException("There is no leaf with key [" + key + "].");
    }
    if (leaf->Value == value)
    {
        return;
    }
    leaf->Value = value;
    if (!leaf->Modified)
    {
        leaf->Modified = true;
        m_LeafKeysWithModifiedValue.push_back(leaf);
    }
}

int32_t RedDotModule::GetValue(const std::string& key) const
{
    CheckSetUp();
    CheckKey(key, "key");
    return NodeOrThrow(key).Value;
}

void RedDotModule::AddObserver(const std::string& key, std::shared_ptr<IRedDotObserver> observer)
{
    CheckSetUp();
    CheckKey(key, "key");
    Node& node = NodeOrThrow(key);
    if (!observer)
    {
        throw ArgumentNullException("observer");
    }
    node.Observers.push_back(observer);
    observer->OnChange(node.Key, node.Value);
}

bool RedDotModule::RemoveObserver(const std::string& key, const std::shared_ptr<IRedDotObserver>& observer)
{
    CheckSetUp();
    CheckKey(key, "key");
    Node& node = NodeOrThrow(key);
    if (!observer)
    {
        throw ArgumentNullException("observer");
    }
    auto it = std::find(node.Observers.begin(), node.Observers.end(), observer);
    if (it == node.Observers.end())
    {
        return false;
    }
    node.Observers.erase(it);
    return true;
}

bool RedDotModule::HasNode(const std::string& key) const
{
    CheckKey(key, "key");
    return m_Nodes.Get(key) != nullptr;
}

bool RedDotModule::HasNode(const std::string& key, RedDotNodeType nodeType) const
{
    CheckKey(key, "key");
    CheckNodeType(nodeType);
    return nodeType == RedDotNodeType::Leaf ? m_LeafNodes.Get(key) != nullptr : m_NonLeafNodes.Get(key) != nullptr;
}

RedDotNodeType RedDotModule::GetNodeType(const std::string& key) const
{
    CheckKey(key, "key");
    return NodeOrThrow(key).Type();
}

RedDotModule::KeyRange RedDotModule::GetNodeKeys(RedDotNodeType nodeType) const
{
    return KeyRange(this, nodeType);
}

RedDotModule::KeyRange RedDotModule::GetNodeKeys() const
{
    return KeyRange(this, std::nullopt);
}

int32_t RedDotModule::NodeCount() const
{
    return static_cast<int32_t>(m_Nodes.Count());
}

int32_t RedDotModule::GetNodeCount(RedDotNodeType nodeType) const
{
    CheckNodeType(nodeType);
    return static_cast<int32_t>(nodeType == RedDotNodeType::Leaf ? m_LeafNodes.Count() : m_NonLeafNodes.Count());
}

std::vector<std::string> RedDotModule::GetDependencies(const std::string& key) const
{
    CheckKey(key, "key");
    const Node& node = NodeOrThrow(key);
    if (node.Type() != RedDotNodeType::NonLeaf)
    {
        return {};
    }
    return static_cast<const NonLeafNode&>(node).Dependencies;
}

int32_t RedDotModule::GetDependencyCount(const std::string& key) const
{
    CheckKey(key, "key");
    const Node& node = NodeOrThrow(key);
    if (node.Type() != RedDotNodeType::NonLeaf)
    {
        return 0;
    }
    return static_cast<int32_t>(static_cast<const NonLeafNode&>(node).Dependencies.size());
}

std::vector<std::string> RedDotModule::GetReverseDependencies(const std::string& key) const
{
    CheckSetUp();
    CheckKey(key, "key");
    return NodeOrThrow(key).ReverseDependencies;
}

int32_t RedDotModule::GetReverseDependencyCount(const std::string& key) const
{
    CheckSetUp();
    CheckKey(key, "key");
    return static_cast<int32_t>(NodeOrThrow(key).ReverseDependencies.size());
}

void RedDotModule::Update(TimeStruct)
{
    if (m_Ticking || m_LeafKeysWithModifiedValue.empty())
    {
        return;
    }
    struct TickScope
    {
        bool& ticking;
        ~TickScope() { ticking = false; }
    } scope{m_Ticking = true};

    // Leaves set by observers during this tick are recorded afresh and wait for the next one.
    m_TickLeaves.swap(m_LeafKeysWithModifiedValue);
    for (LeafNode* leaf : m_TickLeaves)
    {
        leaf->Modified = false;
    }
    try
    {
        for (LeafNode* leaf : m_TickLeaves)
        {
            Notify(*leaf);
            MarkAbove(*leaf);
        }
        m_KeysNeedingRecalcCopied.clear();
        for (const auto& [node, stamp] : m_KeysNeedingRecalc)
        {
            if (node->MarkStamp == stamp)
            {
                m_KeysNeedingRecalcCopied.push_back(node);
            }
        }
        for (NonLeafNode* node : m_KeysNeedingRecalcCopied)
        {
            if (node->MarkStamp != 0)
            {
                Recalculate(*node);
            }
        }
    }
    catch (...)
    {
        RestoreModifiedLeaves();
        throw;
    }
    m_TickLeaves.clear();
    m_KeysNeedingRecalc.clear();
    m_KeysNeedingRecalcCopied.clear();
}

void RedDotModule::MarkAbove(LeafNode& leaf)
{
    // Depth first, in reverse-dependency order, as a recursive walk would mark them.
    m_WalkStack.clear();
    m_WalkStack.emplace_back(&leaf, 0);
    while (!m_WalkStack.empty())
    {
        auto& [node, next] = m_WalkStack.back();
        if (next == node->ReverseDependencyNodes.size())
        {
            m_WalkStack.pop_back();
            continue;
        }
        NonLeafNode* above = node->ReverseDependencyNodes[next++];
        if (above->MarkStamp == 0)
        {
            above->MarkStamp = m_NextMarkStamp++;
            m_KeysNeedingRecalc.emplace_back(above, above->MarkStamp);
            m_WalkStack.emplace_back(above, 0);
        }
    }
}

void RedDotModule::Recalculate(NonLeafNode& start)
{
    // Each marked dependency is unmarked and computed before the node that needs it.
    m_WalkStack.clear();
    start.MarkStamp = 0;
    m_WalkStack.emplace_back(&start, 0);
    while (!m_WalkStack.empty())
    {
        auto& [top, next] = m_WalkStack.back();
        auto* node = static_cast<NonLeafNode*>(top);
        if (next < node->DependencyNodes.size())
        {
            Node* dependency = node->DependencyNodes[next++];
            if (dependency->Type() == RedDotNodeType::NonLeaf)
            {
                auto* below = static_cast<NonLeafNode*>(dependency);
                if (below->MarkStamp != 0)
                {
                    below->MarkStamp = 0;
                    m_WalkStack.emplace_back(below, 0);
                }
            }
            continue;
        }
        m_WalkStack.pop_back();
        int32_t value = node->Compute();
        if (value != node->Value)
        {
            node->Value = value;
            Notify(*node);
        }
    }
}

void RedDotModule::Notify(Node& node)
{
    if (node.Observers.empty())
    {
        return;
    }
    m_ObserverListCopied.assign(node.Observers.begin(), node.Observers.end());
    struct ClearScope
    {
        std::vector<std::shared_ptr<IRedDotObserver>>& list;
        ~ClearScope() { list.clear(); }
    } scope{m_ObserverListCopied};
    for (const auto& observer : m_ObserverListCopied)
    {
        observer->OnChange(node.Key, node.Value);
    }
}

void RedDotModule::RestoreModifiedLeaves()
{
    // A failed tick keeps its leaves for the next one, ahead of those set during the tick.
    std::vector<LeafNode*> merged(m_TickLeaves.begin(), m_TickLeaves.end());
    std::unordered_set<LeafNode*> taken(m_TickLeaves.begin(), m_TickLeaves.end());
    for (LeafNode* leaf : m_LeafKeysWithModifiedValue)
    {
        if (taken.insert(leaf).second)
        {
            merged.push_back(leaf);
        }
    }
    for (LeafNode* leaf : merged)
    {
        leaf->Modified = true;
    }
    m_LeafKeysWithModifiedValue.swap(merged);
    m_TickLeaves.clear();
    std::erase_if(m_KeysNeedingRecalc, [](const auto& entry) { return entry.first->MarkStamp != entry.second; });
    m_KeysNeedingRecalcCopied.clear();
}

}  // namespace VEX::Kestrel::Core::RedDot
