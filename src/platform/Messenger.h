// Messenger: stand-in for the string-keyed message broadcaster package that the car scene's
// components, the game utilities and Lua use to talk to each other by message name.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "framework/core/Delegate.h"
#include "framework/core/ListenerList.h"

namespace Platform
{

// One process-wide table: message name -> the listeners of that name, all with one argument
// signature (zero to three arguments). Broadcast calls every listener of the name at once, in the
// order they were added; a name without listeners is ignored. Main thread only.
class Messenger
{
public:
    Messenger() = delete;

    template <class... A>
    using Callback = VEX::Kestrel::Core::Delegate<void(A...)>;

    // A listener or a broadcast whose argument types differ from the listeners the name already has.
    class SignatureError : public std::logic_error
    {
    public:
        using std::logic_error::logic_error;
    };

    // Adds handler under eventType; throws SignatureError when the name's listeners take other
    // arguments. The same handler may be added twice (it then runs twice).
    template <class... A>
    static void AddListener(const std::string& eventType, Callback<A...> handler);

    // Removes the last occurrence of handler; a name left without listeners is dropped. Unknown
    // names and handlers are ignored; a handler of another signature throws SignatureError.
    template <class... A>
    static void RemoveListener(const std::string& eventType, const Callback<A...>& handler);

    // The argument types are named, not deduced, so a literal still reaches std::string listeners:
    //   Messenger::Broadcast("HammerClick");  Messenger::Broadcast<int>("X", 3);
    // Throws SignatureError when the name's listeners take other arguments. A listener may add or
    // remove listeners while it runs (ListenerList: added ones wait for the next broadcast, removed
    // ones are skipped).
    template <class... A>
    static void Broadcast(const std::string& eventType, std::type_identity_t<A>... args);

    static bool HasListeners(const std::string& eventType);
    // Drops every listener of every name.
    static void Cleanup();

private:
    template <class... A>
    using List = VEX::Kestrel::Core::ListenerList<Callback<A...>>;

    struct Entry
    {
        std::type_index signature;
        std::string signatureName;
        // A List<A...> of the signature's types.
        std::shared_ptr<void> listeners;
    };

    static std::unordered_map<std::string, Entry>& Table();
    // Entry for eventType with the given signature (created empty when missing).
    static Entry& EntryFor(const std::string& eventType, std::type_index signature, const char* mangled,
                           std::shared_ptr<void> (*makeList)(), const char* action);
    // The entry of eventType, null when none; throws SignatureError for another signature.
    static Entry* Existing(const std::string& eventType, std::type_index signature, const char* mangled,
                           const char* action);
    static void DropIfEmpty(const std::string& eventType, bool empty);

    template <class... A>
    static std::shared_ptr<void> MakeList()
    {
        return std::make_shared<List<A...>>();
    }

    template <class... A>
    static std::type_index SignatureOf()
    {
        return std::type_index(typeid(void (*)(A...)));
    }
};

template <class... A>
void Messenger::AddListener(const std::string& eventType, Callback<A...> handler)
{
    using Sig = void (*)(A...);
    Entry& entry =
        EntryFor(eventType, SignatureOf<A...>(), typeid(Sig).name(), &MakeList<A...>, "add a listener");
    static_cast<List<A...>*>(entry.listeners.get())->Add(std::move(handler));
}

template <class... A>
void Messenger::RemoveListener(const std::string& eventType, const Callback<A...>& handler)
{
    using Sig = void (*)(A...);
    Entry* entry = Existing(eventType, SignatureOf<A...>(), typeid(Sig).name(), "remove a listener");
    if (entry == nullptr)
    {
        return;
    }
    auto& list = *static_cast<List<A...>*>(entry->listeners.get());
    list.RemoveLast(handler);
    DropIfEmpty(eventType, list.Empty());
}

template <class... A>
void Messenger::Broadcast(const std::string& eventType, std::type_identity_t<A>... args)
{
    using Sig = void (*)(A...);
    Entry* entry = Existing(eventType, SignatureOf<A...>(), typeid(Sig).name(), "broadcast");
    if (entry == nullptr)
    {
        return;
    }
    static_cast<const List<A...>*>(entry->listeners.get())
        ->ForEach(
            [&](const Callback<A...>& listener)
            {
                if (listener)
                {
                    listener(args...);
                }
            });
}

}  // namespace Platform
