// KtovNetworkEvt: one connect or close event waiting for the channel's main-thread pump.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Networks
{

class KtovNetworkBase;

// Handler of connect and close events: (sender, result code, message).
using KtovNetworkEvtHandler =
    std::function<void(KtovNetworkBase* sender, int result, const std::string& msg)>;

// The handler is the one set when the event was reported, shared rather than copied, so a
// channel thread only bumps a reference count and never copies or destroys a Lua-bound callable.
struct KtovNetworkEvt
{
    KtovNetworkBase* sender = nullptr;
    int result = 0;
    std::string msg;
    std::shared_ptr<const KtovNetworkEvtHandler> evtHandle;
};

}  // namespace Networks
