// Tells a counting allocator whether the code running now is plug-in code:
// inside a callback and outside every host service. Tests and benchmarks link
// the counter; the host only keeps the flag.
#pragma once

namespace host::meter {

// True while plug-in code runs.
bool InPluginCode();
// Heap allocations counted in plug-in code so far.
long PluginAllocations();
void CountAllocation();

// The host sets these around callbacks and services.
class PluginCode {
 public:
  PluginCode();
  ~PluginCode();
  PluginCode(const PluginCode&) = delete;
  PluginCode& operator=(const PluginCode&) = delete;

 private:
  bool saved_;
};

class HostCode {
 public:
  HostCode();
  ~HostCode();
  HostCode(const HostCode&) = delete;
  HostCode& operator=(const HostCode&) = delete;

 private:
  bool saved_;
};

}  // namespace host::meter
