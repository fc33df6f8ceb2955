// RedDotModule: the values, flags and edges a tick needs sit in flat arrays by node id, so that a
// tick touches only the entries above the changed leaves, walks with a reusable stack and
// allocates nothing.
#include "kestrel/framework/core/RedDotModule.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/TarjanScc.h"
#include "kestrel/framework/core/Utility.Text.h"

namespace VEX::Kestrel::Core::RedDot
{

namespace
{

// m_Kinds values.
constexpr uint8_t kLeaf = 0;
// The tick reads these codes instead of asking the node for its type and operation. Compute tests
// for kOr and treats any other kind as a sum, so it must be called for non-leaves alone.
constexpr uint8_t kOr = 1;
constexpr uint8_t kSum = 2;

// A non-leaf's value from its dependencies' values.
int32_t Compute(uint8_t kind, const uint32_t* dependency, const uint32_t* end, const int32_t* values)
{
    // Or stops at the first non-zero value, so its cost depends on where that value sits in the
    // dependency order.
    if (kind == kOr)
    {
        for (; dependency != end; ++dependency)
        {
            if (values[*dependency] != 0)
            {
                return 1;
            }
        }
        return 0;
    }
    // Summed wide and held at the 32-bit bounds rather than wrapping round.
    int64_t total = 0;
    for (; dependency != end; ++dependency)
    {
        total += values[*dependency];
    }
    // With dependencies 2147483647 and 5 the total is 2147483652, which is held at 2147483647.
    // Leaf values are non-negative, so in practice the upper bound is the one that matters.
    return static_cast<int32_t>(
        std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Holds what the tick seldom needs: the key, the observers and the key-based edges. The value,
// kind and marks live in the module's arrays under Id, so Id has to match the node's place in
// m_Nodes.Order() for good.
class RedDotModule::Node
{
public:
    Node(std::string key, uint32_t id) : Key(std::move(key)), Id(id) {}
    virtual ~Node() = default;
    virtual RedDotNodeType Type() const = 0;

    const std::string Key;
    // The node's place in insertion order: its index in the module's per-node arrays.
    const uint32_t Id;
    // Filled by SetUp: the keys of the non-leaves that depend on this node.
    std::vector<std::string> ReverseDependencies;
    // An observer added twice is listed, and called, twice. The module's m_Observed flag mirrors
    // whether this list is non-empty, so both must change together.
    std::vector<std::shared_ptr<IRedDotObserver>> Observers;
};

class RedDotModule::LeafNode final : public Node
{
public:
    using Node::Node;
    RedDotNodeType Type() const override { return RedDotNodeType::Leaf; }
};

class RedDotModule::NonLeafNode final : public Node
{
public:
    NonLeafNode(std::string key, uint32_t id, NonLeafOperation operation,
                std::vector<std::string> dependencies)
        : Node(std::move(key), id), Operation(operation), Dependencies(std::move(dependencies))
    {
    }
    RedDotNodeType Type() const override { return RedDotNodeType::NonLeaf; }

    // AddNonLeaf also writes this as a kind code in m_Kinds, which is what Compute reads.
    const NonLeafOperation Operation;
    // Without duplicates, in the order first given.
    const std::vector<std::string> Dependencies;
};

const std::string& RedDotModule::KeyRange::Iterator::operator*() const
{
    return (*m_Nodes)[m_Index]->Key;
}

// Picks the module's own list rather than a copy, so a range shows nodes added after it was made.
// For an unknown type it throws when check is set and otherwise gives null.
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
    // GetNodeKeys accepts any type value, so an unknown one is reported here, when iteration
    // starts.
    return Iterator(Nodes(true), 0);
}

RedDotModule::KeyRange::Iterator RedDotModule::KeyRange::end() const
{
    // Without the check an unknown type yields a null list with size 0; the error is left to
    // begin().
    const std::vector<Node*>* nodes = Nodes(false);
    return Iterator(nodes, nodes ? nodes->size() : 0);
}

RedDotModule::RedDotModule() = default;
RedDotModule::~RedDotModule() = default;

// An empty callback is ignored. SetUp succeeds once, so a callback has to be added before it to be
// called.
void RedDotModule::AddOnSetUp(const Delegate<void()>& callback)
{
    if (callback)
    {
        m_OnSetUp.Add(callback);
    }
}

void RedDotModule::RemoveOnSetUp(const Delegate<void()>& callback)
{
    m_OnSetUp.RemoveLast(callback);
}

// Guards whatever changes the graph: SetUp turns nodes and edges into fixed arrays once, and a
// later node would have no edge ranges in them.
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
        throw ArgumentException(
            Utility::Text::Format("Unknown node type [{0}].", static_cast<int32_t>(nodeType)), "nodeType");
    }
}

// Leaves and non-leaves share one key space, so the check looks in m_Nodes rather than in the list
// for one type.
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

// Makes room for the node about to be added, so it must run before m_Nodes grows. With 3 nodes
// held, the arrays become 4 long and the new node takes id 3.
void RedDotModule::AddNodeRow()
{
    // Sized rather than appended, so a failure part way leaves every array fit for a retry.
    const size_t count = m_Nodes.Count() + 1;
    m_Values.resize(count, 0);
    m_Kinds.resize(count, kLeaf);
    m_Observed.resize(count, 0);
    m_Modified.resize(count, 0);
    m_MarkStamps.resize(count, 0);
}

void RedDotModule::AddLeafNode(const std::string& key)
{
    AddNodeRow();
    // The count before insertion is the index m_Nodes is about to give the node, so this must be
    // read before Add.
    const auto id = static_cast<uint32_t>(m_Nodes.Count());
    // Written even though new rows start as kLeaf: a row left by a failed AddNonLeaf may already
    // hold another kind.
    m_Kinds[id] = kLeaf;
    // m_Storage owns the node; the keyed lists hold plain pointers to it.
    auto* leaf = static_cast<LeafNode*>(m_Storage.emplace_back(std::make_unique<LeafNode>(key, id)).get());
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

// Keys are added one by one, so those before a bad key stay when it throws. A key repeated within
// the list is caught too, since its first occurrence is already in m_Nodes by then.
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

// Dependencies may name nodes not added yet; SetUp checks that they exist. This lets nodes be
// added in any order.
void RedDotModule::AddNonLeaf(const std::string& key, NonLeafOperation operation,
                              const std::vector<std::string>* dependencies)
{
    CheckNotSetUp();
    CheckKey(key, "key");
    CheckNewKey(key, "key");
    if (operation != NonLeafOperation::Or && operation != NonLeafOperation::Sum)
    {
        throw ArgumentException(
            Utility::Text::Format("Unknown non-leaf operation [{0}].", static_cast<int32_t>(operation)),
            "operation");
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
        // Repeats are dropped so that a sum counts each dependency once: {a, a, b} becomes {a, b}.
        if (seen.insert(dependency).second)
        {
            unique.push_back(dependency);
        }
    }
    if (unique.empty())
    {
        throw InvalidOperationException("Non-leaf node must depends on something");
    }
    AddNodeRow();
    const auto id = static_cast<uint32_t>(m_Nodes.Count());
    m_Kinds[id] = operation == NonLeafOperation::Or ? kOr : kSum;
    auto* node = static_cast<NonLeafNode*>(
        m_Storage.emplace_back(std::make_unique<NonLeafNode>(key, id, operation, std::move(unique))).get());
    m_NonLeafNodes.Add(key, node);
    m_Nodes.Add(key, node);
}

// Checks the graph, then turns its string keys into id arrays for the tick. A missing dependency
// is reported before anything is changed, so the node can be added and SetUp called again.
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

    // Gives the graph search each node's outgoing edges; a leaf has none and returns null.
    auto successors = [](Node* const& node) -> const std::vector<std::string>*
    {
        return node->Type() == RedDotNodeType::NonLeaf ? &static_cast<const NonLeafNode*>(node)->Dependencies
                                                       : nullptr;
    };
    auto sccs = Algorithm::Graph::TarjanScc(&m_Nodes, nullptr, successors, false);
    // A loop must be refused here, because Recalculate computes dependencies before the nodes that
    // need them and no such order exists in a loop.
    if (!sccs.empty())
    {
        std::string message =
            "Loop dependency detected. One strongly connected components shown as follows:\n[";
        for (size_t i = 0; i < sccs[0].size(); ++i)
        {
            message += (i > 0 ? ", " : "") + sccs[0][i];
        }
        message += "]";
        throw InvalidOperationException(message);
    }

    // The edges as ids; reverse edges in the order the non-leaves were added.
    const size_t count = m_Nodes.Count();
    // Each node's edges are one slice of a shared id array, from start[id] up to start[id + 1].
    // Take leaves a = 0 and b = 1, then s = 2 on {a, b} and t = 3 on {a, s}: dependencyStart
    // becomes [0, 0, 0, 2, 4] and dependencyIds [0, 1, 0, 2].
    std::vector<uint32_t> dependencyStart(count + 1, 0);
    std::vector<uint32_t> dependencyIds;
    std::vector<uint32_t> reverseStart(count + 1, 0);
    for (const auto& [key, node] : m_Nodes)
    {
        if (node->Type() == RedDotNodeType::NonLeaf)
        {
            for (const std::string& dependency : static_cast<const NonLeafNode*>(node)->Dependencies)
            {
                const uint32_t target = m_Nodes.Get(dependency)->Id;
                dependencyIds.push_back(target);
                // Counts go one slot to the right, so that the running sum below turns them into
                // start positions. In the example the counts are [0, 2, 1, 1, 0].
                ++reverseStart[target + 1];
            }
        }
        // Written for leaves too, giving them an empty slice. It relies on m_Nodes being walked in
        // id order.
        dependencyStart[node->Id + 1] = static_cast<uint32_t>(dependencyIds.size());
    }
    for (size_t i = 0; i < count; ++i)
    {
        // The example's counts become starts [0, 2, 3, 4, 4]: a has two dependents, b and s one
        // each, t none.
        reverseStart[i + 1] += reverseStart[i];
    }
    std::vector<uint32_t> reverseIds(dependencyIds.size());
    // One write position per node, kept apart from reverseStart because filling moves it forward.
    // The last start is an end mark and needs no position.
    std::vector<uint32_t> fill(reverseStart.begin(), reverseStart.end() - 1);
    for (const auto& [key, node] : m_NonLeafNodes)
    {
        for (uint32_t e = dependencyStart[node->Id]; e < dependencyStart[node->Id + 1]; ++e)
        {
            // The example gives reverseIds [2, 3, 2, 3]: s and t above a, s above b, t above s.
            reverseIds[fill[dependencyIds[e]]++] = node->Id;
        }
    }
    // The same reverse edges as keys, for GetReverseDependencies; the tick itself uses the ids.
    for (const auto& [key, node] : m_NonLeafNodes)
    {
        for (const std::string& dependency : node->Dependencies)
        {
            m_Nodes.Get(dependency)->ReverseDependencies.push_back(key);
        }
    }
    // The walk that recomputes marked dependencies first looks only at non-leaf ones (leaves are
    // never marked), so it gets their own lists, in the same order.
    std::vector<uint32_t> nonLeafDependencyStart(count + 1, 0);
    std::vector<uint32_t> nonLeafDependencyIds;
    for (size_t i = 0; i < count; ++i)
    {
        for (uint32_t e = dependencyStart[i]; e < dependencyStart[i + 1]; ++e)
        {
            // In the example t keeps s alone and s keeps nothing. An empty slice here means that a
            // node rests on leaves only, which Recalculate uses as a shortcut.
            if (m_Kinds[dependencyIds[e]] != kLeaf)
            {
                nonLeafDependencyIds.push_back(dependencyIds[e]);
            }
        }
        nonLeafDependencyStart[i + 1] = static_cast<uint32_t>(nonLeafDependencyIds.size());
    }
    // The arrays are complete before they go into the members, and swapping vectors allocates
    // nothing, so the module does not end up with half of them replaced.
    m_DependencyStart.swap(dependencyStart);
    m_DependencyIds.swap(dependencyIds);
    m_NonLeafDependencyStart.swap(nonLeafDependencyStart);
    m_NonLeafDependencyIds.swap(nonLeafDependencyIds);
    m_ReverseStart.swap(reverseStart);
    m_ReverseIds.swap(reverseIds);

    // Set before the callbacks run, so that they can already set leaves, read values and add
    // observers. No first calculation is needed: every value starts at 0, and both operations give
    // 0 from zeros.
    m_SetUp = true;
    m_OnSetUp.Invoke();
}

// Stores the leaf's value at once and queues the leaf for the next tick. Until then, non-leaves
// above it keep their previous values.
void RedDotModule::SetLeafValue(const std::string& key, int32_t value)
{
    CheckSetUp();
    CheckKey(key, "key");
    if (value < 0)
    {
        throw ArgumentOutOfRangeException("value", "Must be non-negative.");
    }
    const LeafNode* leaf = m_LeafNodes.Get(key);
    if (leaf == nullptr)
    {
        throw InvalidOperationException("There is no leaf with key [" + key + "].");
    }
    const uint32_t id = leaf->Id;
    // Compares with the value stored now, not with that of the last tick. Going 0, 5, 0 between
    // two ticks leaves the leaf queued, and its observers are told 0 again.
    if (m_Values[id] == value)
    {
        return;
    }
    // The flag keeps a leaf in the queue once however often it is set. It is raised after the
    // push, so a failed push leaves the leaf free to be queued later.
    if (!m_Modified[id])
    {
        m_LeafKeysWithModifiedValue.push_back(id);
        m_Modified[id] = 1;
    }
    m_Values[id] = value;
}

// Reads the stored value without recomputing, so a non-leaf shows the result of its last
// recalculation.
int32_t RedDotModule::GetValue(const std::string& key) const
{
    CheckSetUp();
    CheckKey(key, "key");
    return m_Values[NodeOrThrow(key).Id];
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
    // Listed and flagged before the call below, so the observer is already registered if it calls
    // back into the module.
    node.Observers.push_back(observer);
    m_Observed[node.Id] = 1;
    // The first call reports the present value at once, without waiting for a change or a tick.
    observer->OnChange(node.Key, m_Values[node.Id]);
}

// Removes one entry, the first match; an observer added twice needs two calls. Returns false when
// it is not listed.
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
    // Cleared with the last observer, so that the tick can skip this node without looking at its
    // list.
    m_Observed[node.Id] = node.Observers.empty() ? 0 : 1;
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
    return nodeType == RedDotNodeType::Leaf ? m_LeafNodes.Get(key) != nullptr
                                            : m_NonLeafNodes.Get(key) != nullptr;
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
    return static_cast<int32_t>(nodeType == RedDotNodeType::Leaf ? m_LeafNodes.Count()
                                                                 : m_NonLeafNodes.Count());
}

// Works before SetUp as well, since the list is stored when the node is added. A leaf gives an
// empty list, an unknown key throws.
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

// Needs SetUp, which is what fills these lists.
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

// Takes the queued leaves, notifies their observers and marks the non-leaves above them, then
// recomputes what is marked. All marking ends before the first recalculation, so a node fed by
// several changed leaves is computed once per tick.
void RedDotModule::Update(TimeStruct)
{
    // A tick started by an observer returns here. The stacks and lists are shared members, and a
    // nested run would overwrite those in use.
    if (m_Ticking || m_LeafKeysWithModifiedValue.empty())
    {
        return;
    }
    // Lowers the flag on every way out, exceptions included; otherwise one throwing observer would
    // stop all later ticks.
    struct TickScope
    {
        bool& ticking;
        ~TickScope() { ticking = false; }
    } scope{m_Ticking = true};

    // Leaves set by observers during this tick are recorded afresh and wait for the next one.
    m_TickLeaves.swap(m_LeafKeysWithModifiedValue);
    for (uint32_t leaf : m_TickLeaves)
    {
        // Lowered before any observer runs, so that a leaf set again during this tick is queued
        // again.
        m_Modified[leaf] = 0;
    }
    try
    {
        // The changed leaves lie anywhere in the arrays: fetch their edge ranges all at once,
        // and each leaf's first edges a few leaves ahead, rather than waiting on each in turn.
        constexpr size_t kAhead = 8;
        for (uint32_t leaf : m_TickLeaves)
        {
            __builtin_prefetch(&m_ReverseStart[leaf]);
        }
        for (size_t i = 0; i < m_TickLeaves.size(); ++i)
        {
            // The prefetches are hints and do not affect results. The bound stops the look-ahead
            // at the end of the list: with 10 leaves, just the first two steps look ahead.
            if (i + kAhead < m_TickLeaves.size())
            {
                const uint32_t ahead = m_TickLeaves[i + kAhead];
                __builtin_prefetch(m_ReverseIds.data() + m_ReverseStart[ahead]);
                __builtin_prefetch(&m_Observed[ahead]);
            }
            const uint32_t leaf = m_TickLeaves[i];
            if (m_Observed[leaf])
            {
                // If this observer sets another leaf, the new value is stored at once, so
                // recalculations later in this tick already use it. The next tick then finds those
                // sums unchanged.
                Notify(leaf);
            }
            MarkAbove(leaf);
        }
        // Nothing is marked while recalculating (a tick started by an observer does nothing), so
        // the marked list is walked as it stands instead of through a copy: an entry counts
        // while its node still carries the entry's stamp, which also skips the nodes already
        // recomputed as a dependency.
        for (size_t i = 0; i < m_KeysNeedingRecalc.size(); ++i)
        {
            const auto [node, stamp] = m_KeysNeedingRecalc[i];
            if (m_MarkStamps[node] == stamp)
            {
                Recalculate(node);
            }
        }
    }
    catch (...)
    {
        // Puts the leaves back before the exception goes on to the caller. With the queue
        // non-empty again, the next Update does not return early and the unfinished work is picked
        // up.
        RestoreModifiedLeaves();
        throw;
    }
    m_TickLeaves.clear();
    m_KeysNeedingRecalc.clear();
}

void RedDotModule::MarkAbove(uint32_t leaf)
{
    // Depth first in reverse-dependency order, marking each node when reached, as a recursive
    // walk would. A node's reverse dependencies go on the stack last first, so the first is
    // walked fully before the second is reached; one already marked when pushed (or when
    // reached) is passed over. The arrays are fixed once set up.
    const uint32_t* reverseStart = m_ReverseStart.data();
    const uint32_t* reverseIds = m_ReverseIds.data();
    uint64_t* stamps = m_MarkStamps.data();
    // A finished walk leaves the stack empty; this clears what one cut short by an exception may
    // have left.
    m_MarkStack.clear();
    uint32_t node = leaf;
    while (true)
    {
        for (uint32_t e = reverseStart[node + 1]; e > reverseStart[node]; --e)
        {
            const uint32_t above = reverseIds[e - 1];
            if (stamps[above] == 0)
            {
                m_MarkStack.push_back(above);
            }
        }
        // A node can be on the stack twice. In SetUp's example, a pushes t and s; s is marked and
        // pushes t again; the upper t is marked, and the lower one is dropped here.
        do
        {
            if (m_MarkStack.empty())
            {
                return;
            }
            node = m_MarkStack.back();
            m_MarkStack.pop_back();
        } while (stamps[node] != 0);
        // Zero in m_MarkStamps means unmarked, so the counter has to start above it. A fresh
        // number for each mark tells a current list entry from an older one for the same node.
        const uint64_t stamp = m_NextMarkStamp++;
        stamps[node] = stamp;
        m_KeysNeedingRecalc.emplace_back(node, stamp);
    }
}

// Walks down with an explicit stack, so a deep graph does not use up the call stack. If t on {a,
// s} is marked ahead of s, starting at t computes s first; the later entry for s then finds its
// stamp gone and is skipped.
void RedDotModule::Recalculate(uint32_t start)
{
    // Each marked dependency is unmarked and computed before the node that needs it; leaves are
    // never marked, so only the non-leaf dependencies are looked at. A dependency with none of
    // its own is computed on the spot instead of going through the stack.
    const uint32_t* dependencyStart = m_NonLeafDependencyStart.data();
    const uint32_t* dependencyIds = m_NonLeafDependencyIds.data();
    uint64_t* stamps = m_MarkStamps.data();
    m_WalkStack.clear();
    stamps[start] = 0;
    m_WalkStack.emplace_back(start, dependencyStart[start]);
    while (!m_WalkStack.empty())
    {
        // References into the top entry, so moving next forward is remembered when the walk
        // returns to this node. They are not valid after a push or pop.
        auto& [node, next] = m_WalkStack.back();
        const uint32_t end = dependencyStart[node + 1];
        while (next < end)
        {
            const uint32_t below = dependencyIds[next];
            // An unmarked dependency is either untouched by this tick or already computed, so its
            // stored value can be used.
            if (stamps[below] == 0)
            {
                ++next;
                continue;
            }
            // Unmarked before it is computed, so that another node sharing this dependency does
            // not compute it again.
            stamps[below] = 0;
            if (dependencyStart[below] == dependencyStart[below + 1])
            {
                ++next;
                Recompute(below);
                continue;
            }
            break;
        }
        if (next < end)
        {
            // Reads the id and steps past it before the push, which may move the stack's storage
            // and invalidate next.
            const uint32_t below = dependencyIds[next++];
            m_WalkStack.emplace_back(below, dependencyStart[below]);
            continue;
        }
        // Copied out because the pop ends the life of the entry that node refers to.
        const uint32_t done = node;
        m_WalkStack.pop_back();
        Recompute(done);
    }
}

// An unchanged value is not announced. If a leaf under an Or goes from 1 to 3, the Or stays 1 and
// its observers hear nothing. Nodes above were marked beforehand and are recomputed all the same.
void RedDotModule::Recompute(uint32_t node)
{
    const uint32_t* dependencies = m_DependencyIds.data();
    const int32_t value = Compute(m_Kinds[node], dependencies + m_DependencyStart[node],
                                  dependencies + m_DependencyStart[node + 1], m_Values.data());
    if (value != m_Values[node])
    {
        // Stored before notifying, so an observer that calls GetValue for this key sees the new
        // value.
        m_Values[node] = value;
        if (m_Observed[node])
        {
            Notify(node);
        }
    }
}

void RedDotModule::Notify(uint32_t id)
{
    const Node& node = *m_Nodes.Order()[id];
    // Observers may add or remove entries while being called, so a copy is walked. One removed
    // during the round is still called in it, and one added gets its first call from AddObserver.
    // The shared copy is not refilled midway, because a nested Update does nothing.
    m_ObserverListCopied.assign(node.Observers.begin(), node.Observers.end());
    struct ClearScope
    {
        std::vector<std::shared_ptr<IRedDotObserver>>& list;
        ~ClearScope() { list.clear(); }
    } scope{m_ObserverListCopied};
    for (const auto& observer : m_ObserverListCopied)
    {
        // The value is read anew for each call, so if one observer sets this same leaf, those
        // after it are given the newer value.
        observer->OnChange(node.Key, m_Values[id]);
    }
}

void RedDotModule::RestoreModifiedLeaves()
{
    // A failed tick keeps its leaves for the next one, ahead of those set during the tick.
    std::vector<uint32_t> merged(m_TickLeaves.begin(), m_TickLeaves.end());
    std::unordered_set<uint32_t> taken(m_TickLeaves.begin(), m_TickLeaves.end());
    for (uint32_t leaf : m_LeafKeysWithModifiedValue)
    {
        // The set prevents double entries: tick leaves [4, 7] and later ones [7, 9] merge to [4,
        // 7, 9].
        if (taken.insert(leaf).second)
        {
            merged.push_back(leaf);
        }
    }
    for (uint32_t leaf : merged)
    {
        // The tick lowered these flags when it began; without raising them again, SetLeafValue
        // would queue the same leaves twice. Observers of restored leaves are called again on the
        // next tick, even if they were already told.
        m_Modified[leaf] = 1;
    }
    m_LeafKeysWithModifiedValue.swap(merged);
    m_TickLeaves.clear();
    // Drops entries for nodes already unmarked and keeps those still marked. The kept ones matter:
    // MarkAbove passes over marked nodes, so without their entries the next tick would not
    // recompute them.
    std::erase_if(m_KeysNeedingRecalc,
                  [this](const auto& entry) { return m_MarkStamps[entry.first] != entry.second; });
}

}  // namespace VEX::Kestrel::Core::RedDot
