/*
 * Keeps a table of host objects in groups of one per model name, so a slot's group starts at slot
 * times the name count. CreateMarkers fills a table that AllocateMarkerTable has already taken,
 * and PlaceSlotMarkers later moves one group at a time. ReleaseMarkerTable forgets the object
 * pointers without destroying the objects, so DestroyMarkers has to run before it when the objects
 * are to go too.
 */
#include "thermara/markers.h"

#include <cstdio>
#include <cstring>

#include "frame/platform.h"
#include "frame/records.h"
#include "frame/services.h"
#include "thermara/field.h"
#include "thermara/settings.h"

namespace thermara {
namespace {

// Host memory, 32 bytes per marker; only the object record is used.
struct MarkerEntry {
  frame::ObjectRecord* object;
  std::uint8_t unused[kMarkerEntryBytes - sizeof(frame::ObjectRecord*)];
};
// The allocation counts in kMarkerEntryBytes while indexing steps by the struct's size, so the two
// must agree.
static_assert(sizeof(MarkerEntry) == kMarkerEntryBytes);

constexpr int kShowOption = 2048;

MarkerEntry* table = nullptr;
int tableCount = 0;

frame::Position markerPositions[kSlotCount] = {};
frame::Orientation markerOrientation = {};
// Never written: the host computes the markers' orientation from two zero records.
const frame::Triple orientationInputs[2] = {};

const char* const kDefinitionLines[] = {
    "<bgno>", "<wobj>", "mobj",   "<bgno>", "<flag>", "307509", "<detl>", "1", "<kmmd>", "<bgno>", "<modl>", "norm",
    nullptr,  // the model name
    "<endo>", "<endo>", "<endo>",
};
static_assert(sizeof kDefinitionLines / sizeof kDefinitionLines[0] == 16);

void DestroyMarker(MarkerEntry& entry) {
  if (entry.object == nullptr) return;
  entry.object->pluginWord = nullptr;
  frame::HostDestroyWorldObject(entry.object);
  // The null makes a second DestroyMarkers over the same table harmless.
  entry.object = nullptr;
}

}  // namespace

bool MarkerPath(const char* name, char (&path)[128]) {
  if (name == nullptr || name[0] == '\0' || std::strpbrk(name, "/\\:") != nullptr || std::strstr(name, "..") != nullptr)
    return false;
  const int length = std::snprintf(path, sizeof path, "data//%s.txt", name);
  // snprintf returns the length it wanted, so 128 or more means the path was cut. With ten
  // characters around it, a name may have at most 117.
  return length > 0 && length < int(sizeof path);
}

void AllocateMarkerTable(int count) {
  if (table != nullptr) {
    DestroyMarkers();
    ReleaseMarkerTable();
  }
  table = static_cast<MarkerEntry*>(frame::HostAllocateMemory(count * kMarkerEntryBytes));
  tableCount = table != nullptr ? count : 0;
  // A null object means "no marker here" to the destroying and placing loops, so the entries must
  // start as zeros.
  if (table != nullptr) std::memset(table, 0, std::size_t(count) * kMarkerEntryBytes);
}

void ReleaseMarkerTable() {
  if (table == nullptr) return;
  frame::HostFreeMemory(table);
  table = nullptr;
  tableCount = 0;
}

void DestroyMarkers() {
  for (int m = 0; table != nullptr && m < tableCount; ++m) DestroyMarker(table[m]);
}

bool WriteMarkerFile(const char* name) {
  char path[128];
  if (!MarkerPath(name, path)) return false;
  std::FILE* file = frame::OpenHostFile(path, "w");
  if (file == nullptr) return false;
  for (const char* line : kDefinitionLines) std::fprintf(file, "%s\n", line != nullptr ? line : name);
  std::fclose(file);
  return true;
}

void CreateMarkers() {
  const ThermalSettings& s = Settings();
  if (table == nullptr || s.nameCount <= 0) return;
  // The name index wraps while the marker number runs on: two names and six entries give names 0,
  // 1, 0, 1, 0, 1.
  for (int m = 0, j = 0; m < tableCount; ++m, j = (j + 1) % s.nameCount) {
    const char* name = s.markerNames[j];
    char path[128];
    if (!MarkerPath(name, path)) continue;  // a refused name gets no file and no object
    WriteMarkerFile(name);
    table[m].object = frame::HostCreateWorldObject(path);
    if (table[m].object != nullptr) frame::HostSetObjectOption(&table[m].object->handle, kShowOption);
    // The path depends on the name alone, so later groups write the same file again.
    frame::DeleteHostFile(path);
  }
}

void PlaceSlotMarkers(int slot) {
  const ThermalSlot& thermal = Slots()[slot];
  frame::Position& position = markerPositions[slot];
  // Starts again from the centre on every call, because the loop below leaves the last marker's
  // place in this static.
  position = frame::Position{thermal.x, thermal.y, thermal.ceiling};
  if (table == nullptr) return;
  const int count = Settings().nameCount;
  for (int m = slot * count; m < (slot + 1) * count && m < tableCount; ++m) {
    frame::HostComputeOrientation(&orientationInputs[0], &markerOrientation, &orientationInputs[1]);
    // With two names, slot 1 holds markers 2 and 3, which land 2 and then 2 + 3 = 5 units out. An
    // entry without an object still adds its offset.
    position.x += double(m);  // the offsets accumulate along the group
    position.y += double(m);
    if (table[m].object == nullptr) continue;
    frame::HostSetObjectPosition(&table[m].object->handle, &position);
    frame::HostSetObjectOrientation(&table[m].object->handle, &markerOrientation);
  }
}

}  // namespace thermara
