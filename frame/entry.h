// What each plug-in supplies to the shared entry points, and the instance
// helpers every plug-in's create and destroy callbacks use.
#pragma once

#include "frame/callbacks.h"
#include "frame/records.h"
#include "frame/tags.h"

namespace frame {

struct PluginDefinition {
  const char* displayName;     // shorter than 128 characters
  const char* versionAndDate;  // shorter than 128 characters
  Callbacks callbacks;
  TypePair registered[2];  // registered with the host in this order
  int registeredCount;
  bool seedRandomInInit;  // seed the plug-in's generator from the calendar in DLLInit
  void (*kill)();         // extra work for DLLKill, or null
};

// Defined once by each plug-in library.
extern const PluginDefinition kPlugin;

// Takes a record from the host, hands it out through `out` and stores
// `memorySize` bytes of host memory in its first word (0 when memorySize is 0).
InstanceRecord* NewInstance(InstanceRecord** out, int memorySize);

// Gives the first word of the record back to the host when it is not null.
void FreeInstanceMemory(InstanceRecord* record);

}  // namespace frame
