// Tells a counting allocator whether the code running now is plug-in code:
// inside a callback and outside every host service. Tests and benchmarks link
// the counter; the host only keeps the flag.
#pragma once

namespace host::meter {

namespace detail {
// Set around every callback and every service call, so kept inline: a store
// and a restore, no call.
inline bool inPluginCode = false;
}  // namespace detail

// True while plug-in code runs.
inline bool InPluginCode() { return detail::inPluginCode; }
// Heap allocations counted in plug-in code so far.
long PluginAllocations();
void CountAllocation();

// The host sets these around callbacks and services.
class PluginCode {
 public:
  PluginCode() : saved_(detail::inPluginCode) { detail::inPluginCode = true; }
  ~PluginCode() { detail::inPluginCode = saved_; }
  PluginCode(const PluginCode&) = delete;
  PluginCode& operator=(const PluginCode&) = delete;

 private:
  bool saved_;
};

class HostCode {
 public:
  HostCode() : saved_(detail::inPluginCode) { detail::inPluginCode = false; }
  ~HostCode() { detail::inPluginCode = saved_; }
  HostCode(const HostCode&) = delete;
  HostCode& operator=(const HostCode&) = delete;

 private:
  bool saved_;
};

}  // namespace host::meter
