// NativeCallbackManager: callback ids and the run-once dispatch of a closed dialog's button.
#include "kestrel/online/NativeCallbackManager.h"

#include <charconv>
#include <utility>

#include "kestrel/framework/core/Exceptions.h"
#include "kestrel/framework/core/Utility.Text.h"
#include "kestrel/framework/core/engine/Log.h"

using VEX::Kestrel::Core::FormatException;
using VEX::Kestrel::Core::InvalidOperationException;
using VEX::Kestrel::Engine::Log;
namespace Utility = VEX::Kestrel::Core::Utility;

// Keeps dialog callbacks in a map by id and runs one when its id comes back as text.
// AddCallbackPair registers two through AddCallback and links them both ways in m_Partners, so
// InvokeCallback can drop the unused button whichever is pressed. OnNativeDialogClose parses the
// text, calls InvokeCallback and turns its exceptions into log lines; direct callers of
// InvokeCallback receive them.
int NativeCallbackManager::AddCallback(Callback callback)
{
    const int id = NextCallbackId();
    m_Callbacks[id] = std::move(callback);
    return id;
}

int NativeCallbackManager::AddCallbackPair(Callback confirm, Callback cancel)
{
    const int confirmId = AddCallback(std::move(confirm));
    const int cancelId = AddCallback(std::move(cancel));
    m_Partners[confirmId] = cancelId;
    m_Partners[cancelId] = confirmId;
    return confirmId;
}

int NativeCallbackManager::NextCallbackId()
{
    return s_CallbackId++;
}

void NativeCallbackManager::OnNativeDialogClose(const std::string& msg)
{
    // The Android side's entry: nothing may unwind into the platform's caller.
    try
    {
        int id = 0;
        const char* first = msg.data();
        const char* last = msg.data() + msg.size();
        auto [end, error] = std::from_chars(first, last, id);
        // from_chars stops at the first character it cannot use, so "12a" yields 12 with end short
        // of last; comparing the two rejects it.
        if (msg.empty() || error != std::errc() || end != last)
        {
            throw FormatException("The dialog's callback id is not a decimal integer.");
        }
        InvokeCallback(id);
    }
    catch (const std::exception& e)
    {
        Log::Error(std::string("[NativeCallbackManager OnNativeDialogClose] ") + e.what());
    }
}

void NativeCallbackManager::InvokeCallback(int callbackId)
{
    if (callbackId < 0)
    {
        return;
    }
    auto found = m_Callbacks.find(callbackId);
    if (found == m_Callbacks.end())
    {
        throw InvalidOperationException(
            Utility::Text::Format("Oops! Callback with ID '{0}' not found.", callbackId));
    }
    // Removed before it runs, so a callback that opens another dialog finds the map consistent.
    Callback callback = std::move(found->second);
    m_Callbacks.erase(found);
    if (auto partner = m_Partners.find(callbackId); partner != m_Partners.end())
    {
        m_Callbacks.erase(partner->second);
        // The partner's own link goes first, because erasing the iterator would invalidate
        // partner->second.
        m_Partners.erase(partner->second);
        m_Partners.erase(partner);
    }
    // An empty callback has still been removed above, so its id is used up like the others.
    if (callback)
    {
        callback();
    }
}
