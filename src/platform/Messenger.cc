// Messenger: the listener table and its signature checks.
#include "kestrel/platform/Messenger.h"

#include "kestrel/engine/object/Demangle.h"
#include "kestrel/engine/object/GlobalState.h"

namespace Platform
{

namespace
{

std::string ReadableName(const std::type_index& type)
{
    std::string name = ::Engine::detail::DemangledName(type.name());
    const std::string longString =
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Searching again from the same position ends because the short name does not contain the long
    // one; it also reaches strings nested in template arguments.
    for (size_t at = name.find(longString); at != std::string::npos; at = name.find(longString, at))
    {
        name.replace(at, longString.size(), "std::string");
    }
    return name;
}

[[maybe_unused]] const bool s_Joined = ::Engine::GlobalState::Join(&Messenger::Cleanup);

}  // namespace

std::string Messenger::Signature::Text() const
{
    std::string text = "(";
    for (size_t i = 0; i < args.size(); ++i)
    {
        text += (i > 0 ? ", " : "") + ReadableName(args[i]);
    }
    return text + ")";
}

std::unordered_map<std::string, Messenger::Entry>& Messenger::Table()
{
    // Built on first use, so code that runs during static initialisation can already reach it.
    static std::unordered_map<std::string, Entry> s_Table;
    return s_Table;
}

// Shared gate of Add, Remove and Dispatch: it throws before any of them changes the table or calls
// a listener. Number, order and exact types must match, so a name with (int) listeners rejects
// both () and (long). The pointer it returns lasts until the entry is erased.
Messenger::Entry* Messenger::Existing(const std::string& eventType, const Signature& signature,
                                      const char* action)
{
    auto found = Table().find(eventType);
    if (found == Table().end())
    {
        return nullptr;
    }
    Entry& entry = found->second;
    if (!(entry.signature == signature))
    {
        throw SignatureError("Cannot " + std::string(action) + " for message '" + eventType +
                             "' with arguments " + signature.Text() + ": its listeners take " +
                             entry.signature.Text() + ".");
    }
    return &entry;
}

void Messenger::Add(const std::string& eventType, const Signature& signature, Listener listener)
{
    Entry* entry = Existing(eventType, signature, "add a listener");
    if (entry == nullptr)
    {
        // The first listener fixes the signature for the name; later ones must match it while the
        // entry exists.
        entry = &Table().emplace(eventType, Entry{signature, std::make_shared<List>()}).first->second;
    }
    entry->listeners->Add(std::move(listener));
}

void Messenger::Remove(const std::string& eventType, const Signature& signature, const Listener& listener)
{
    Entry* entry = Existing(eventType, signature, "remove a listener");
    if (entry == nullptr)
    {
        return;
    }
    entry->listeners->RemoveLast(listener);
    if (entry->listeners->Empty())
    {
        // Erasing the entry also forgets its signature, so the name can start afresh with other
        // argument types. If this happens during a broadcast of the name, a listener added
        // afterwards goes into a new list that the running broadcast does not visit.
        Table().erase(eventType);
    }
}

void Messenger::Dispatch(const std::string& eventType, const Signature& signature, Arguments args)
{
    Entry* entry = Existing(eventType, signature, "broadcast");
    if (entry == nullptr)
    {
        return;
    }
    // The list outlives its entry while it runs: a listener may drop the name.
    std::shared_ptr<const List> listeners = entry->listeners;
    // The arguments are a view of the caller's boxed values, not copies, so they are good only for
    // the length of this call.
    listeners->ForEach([&](const Listener& listener) { listener.call(listener.handler, args); });
}

namespace
{

Messenger::Signature SignatureOfArguments(Messenger::Arguments args)
{
    Messenger::Signature signature;
    for (const std::any& arg : args)
    {
        // The type is the one the box really holds, without conversion: a boxed 3 and a boxed
        // std::string give (int, std::string), while a boxed const char* would not match
        // std::string.
        signature.args.emplace_back(arg.type());
    }
    return signature;
}

}  // namespace

void Messenger::AddListener(const std::string& eventType, const Signature& signature, BoxedCallback handler)
{
    Add(eventType, signature,
        Listener{std::any(std::move(handler)), &Same<BoxedCallback>,
                 [](const std::any& h, Arguments args) { (*std::any_cast<BoxedCallback>(&h))(args); }});
}

void Messenger::RemoveListener(const std::string& eventType, const Signature& signature,
                               const BoxedCallback& handler)
{
    // This listener serves only as a search key. Equality looks at same and handler alone, so call
    // can stay null, and a typed handler never equals a boxed one because their same functions
    // differ.
    Remove(eventType, signature, Listener{std::any(handler), &Same<BoxedCallback>, nullptr});
}

void Messenger::Broadcast(const std::string& eventType, Arguments args)
{
    Dispatch(eventType, SignatureOfArguments(args), args);
}

const Messenger::Signature* Messenger::SignatureOf(const std::string& eventType)
{
    auto found = Table().find(eventType);
    // Points into the table, so it must not be kept past the removal of the name's last listener
    // or a Cleanup.
    return found != Table().end() ? &found->second.signature : nullptr;
}

bool Messenger::HasListeners(const std::string& eventType)
{
    return Table().contains(eventType);
}

void Messenger::Cleanup()
{
    // A broadcast under way holds its own reference to its list, so clearing the table neither
    // destroys nor empties that list.
    Table().clear();
}

}  // namespace Platform
