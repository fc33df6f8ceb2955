// Messenger: stand-in for the string-keyed message broadcaster package that the car scene's
// components, the game utilities and Lua use to talk to each other by message name.
#pragma once

#include <any>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "kestrel/framework/core/Delegate.h"
#include "kestrel/framework/core/ListenerList.h"

namespace Platform
{

// One process-wide table: message name -> the listeners of that name, all with one argument
// signature (zero to three arguments). Broadcast calls every listener of the name at once, in the
// order they were added; a name without listeners is ignored. Main thread only.
//
// Typed callers name their argument types at compile time; a script binding, which knows them only
// at run time, joins the same table through the boxed forms (Signature, BoxedCallback).
class Messenger
{
public:
    Messenger() = delete;

    template <class... A>
    using Callback = VEX::Kestrel::Core::Delegate<void(A...)>;

    // A listener's arguments boxed, one value per argument, each of its signature's type.
    using Arguments = std::span<const std::any>;
    using BoxedCallback = VEX::Kestrel::Core::Delegate<void(Arguments)>;

    // The argument types of a name's listeners (decayed: a std::string listener and a const
    // std::string& one share a signature).
    struct Signature
    {
        std::vector<std::type_index> args;

        template <class... A>
        static Signature Of()
        {
            return Signature{{std::type_index(typeid(std::decay_t<A>))...}};
        }
        // "(int, std::string)".
        std::string Text() const;
        friend bool operator==(const Signature&, const Signature&) = default;
    };

    // A listener or a broadcast whose argument types differ from the listeners the name already has.
    class SignatureError : public std::logic_error
    {
    public:
        using std::logic_error::logic_error;
    };

    // Adds handler under eventType; throws SignatureError when the name's listeners take other
    // arguments. The same handler may be added twice (it then runs twice).
    template <class... A>
    static void AddListener(const std::string& eventType, Callback<A...> handler)
    {
        Add(eventType, Signature::Of<A...>(), Typed<A...>(std::move(handler)));
    }
    static void AddListener(const std::string& eventType, const Signature& signature, BoxedCallback handler);

    // Removes the last occurrence of handler; a name left without listeners is dropped. Unknown
    // names and handlers are ignored; a handler of another signature throws SignatureError.
    template <class... A>
    static void RemoveListener(const std::string& eventType, const Callback<A...>& handler)
    {
        Remove(eventType, Signature::Of<A...>(), Typed<A...>(handler));
    }
    static void RemoveListener(const std::string& eventType, const Signature& signature,
                               const BoxedCallback& handler);

    // The argument types are named, not deduced, so a literal still reaches std::string listeners:
    //   Messenger::Broadcast("HammerClick");  Messenger::Broadcast<int>("X", 3);
    // Throws SignatureError when the name's listeners take other arguments. A listener may add or
    // remove listeners while it runs (ListenerList: added ones wait for the next broadcast, removed
    // ones are skipped). What a listener throws goes to the caller.
    template <class... A>
    static void Broadcast(const std::string& eventType, std::type_identity_t<A>... args)
    {
        const std::any boxed[sizeof...(A) + 1] = {std::any(std::decay_t<A>(args))..., std::any()};
        Dispatch(eventType, Signature::Of<A...>(), Arguments(boxed, sizeof...(A)));
    }
    // The same with boxed arguments, whose count and types must be the name's signature.
    static void Broadcast(const std::string& eventType, Arguments args);

    // The signature of the name's listeners, null when the name has none.
    static const Signature* SignatureOf(const std::string& eventType);
    static bool HasListeners(const std::string& eventType);
    // Drops every listener of every name.
    static void Cleanup();

private:
    // A typed or a boxed handler behind one call form; equal only to a handler of the same form
    // that is equal to it.
    struct Listener
    {
        std::any handler;
        bool (*same)(const std::any&, const std::any&);
        void (*call)(const std::any&, Arguments);
        bool operator==(const Listener& other) const
        {
            return same == other.same && same(handler, other.handler);
        }
    };
    using List = VEX::Kestrel::Core::ListenerList<Listener>;

    struct Entry
    {
        Signature signature;
        std::shared_ptr<List> listeners;
    };

    template <class H>
    static bool Same(const std::any& a, const std::any& b)
    {
        return *std::any_cast<H>(&a) == *std::any_cast<H>(&b);
    }

    template <class... A, size_t... I>
    static void CallTyped(const Callback<A...>& h, [[maybe_unused]] Arguments args, std::index_sequence<I...>)
    {
        h(*std::any_cast<std::decay_t<A>>(&args[I])...);
    }

    template <class... A>
    static Listener Typed(Callback<A...> handler)
    {
        return Listener{
            std::any(std::move(handler)), &Same<Callback<A...>>, [](const std::any& h, Arguments args) {
                CallTyped(*std::any_cast<Callback<A...>>(&h), args, std::index_sequence_for<A...>{});
            }};
    }

    static std::unordered_map<std::string, Entry>& Table();
    static void Add(const std::string& eventType, const Signature& signature, Listener listener);
    static void Remove(const std::string& eventType, const Signature& signature, const Listener& listener);
    static void Dispatch(const std::string& eventType, const Signature& signature, Arguments args);
    // The entry of eventType, null when none; throws SignatureError for another signature.
    static Entry* Existing(const std::string& eventType, const Signature& signature, const char* action);
};

}  // namespace Platform
