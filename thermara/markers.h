// The marker objects: a group per thermal slot, one object for every model
// name, each created from a definition file written into the host's data
// folder, handed to the host and deleted again.
#pragma once

#include <cstdint>

namespace thermara {

inline constexpr int kMarkersPerName = 3;  // one group per thermal slot
inline constexpr int kMarkerEntryBytes = 32;

// The definition file of a model name: "data//" + name + ".txt". False, with
// nothing built, for a name that could reach outside the data folder: empty,
// or holding '/', '\', ':' or "..".
bool MarkerPath(const char* name, char (&path)[128]);

// Destroys the objects of an existing table, frees it, and takes a zero-filled
// table of `count` entries.
void AllocateMarkerTable(int count);
// Frees the table; its objects are left alone.
void ReleaseMarkerTable();
// Destroys every marker object of the table.
void DestroyMarkers();

// Writes the sixteen definition lines for `name`; false when refused or the
// file cannot be opened.
bool WriteMarkerFile(const char* name);
// Writes, creates and deletes the objects of every marker, names in file
// order three times over.
void CreateMarkers();
// Moves the markers of slot `slot` to the thermal's centre at its ceiling,
// each one further out by its marker number.
void PlaceSlotMarkers(int slot);

}  // namespace thermara
