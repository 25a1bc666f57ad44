/*
 * Keeps a running tally, never reset, so compare two readings.
 */
#include "host/alloc_meter.h"

namespace host::meter {
namespace {
long gAllocations = 0;
}  // namespace

long PluginAllocations() { return gAllocations; }
void CountAllocation() { ++gAllocations; }

}  // namespace host::meter
