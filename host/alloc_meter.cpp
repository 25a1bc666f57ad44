#include "host/alloc_meter.h"

namespace host::meter {
namespace {
bool gInPlugin = false;
long gAllocations = 0;
}  // namespace

bool InPluginCode() { return gInPlugin; }
long PluginAllocations() { return gAllocations; }
void CountAllocation() { ++gAllocations; }

PluginCode::PluginCode() : saved_(gInPlugin) { gInPlugin = true; }
PluginCode::~PluginCode() { gInPlugin = saved_; }
HostCode::HostCode() : saved_(gInPlugin) { gInPlugin = false; }
HostCode::~HostCode() { gInPlugin = saved_; }

}  // namespace host::meter
