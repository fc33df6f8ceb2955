// HostTypes: the headless host's registration entry: its own sample component.
#pragma once

#include "kestrel/host/Heartbeat.h"

// See engine/object/SceneTypeRegistrar.h. The host installs it on top of every library's entry
// (KTOV_Lumen::Slot::AllTypes::Install).
template <class R>
void RegisterHostTypes(R& r)
{
    r.template Component<Heartbeat>("Heartbeat");
}
