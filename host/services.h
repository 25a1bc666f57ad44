// The host's side of the 547-entry service table: the services the plug-ins
// use, and a trap in every other entry that records the breach.
#pragma once

#include "frame/service_list.h"

namespace host {

// Built once; valid for the life of the process.
const frame::ServiceEntry* ServiceTable();

// The name of a used service ("HostGetUserObject"), or null for a trap slot.
const char* ServiceName(int slotNumber);

}  // namespace host
