// The flight as a flight recorder's IGC file, which flight-analysis programs
// and contest sites read: an A record, the H records, then one B record (a
// fix) per simulated second, each line ended by CR LF. The recorder is not an
// approved one (its A record is of the experimental X form) and signs nothing:
// there is no G record.
//
// The flat world lies on the globe as GlobeAnchor says; the fixes' times
// are UTC, from the host's local clock and the anchor's time zone, which the
// HFTZN record gives. Altitudes are the host's, which has no barometer of its
// own: the pressure and the GNSS altitude of a fix are the same figure, in
// whole metres.
//
// A task is declared in C records after the H records, as a recorder
// declares it before the flight: the declaration (dated as the flight began,
// a second before the first fix, for that day; task 0001; its count of
// turnpoints), then the takeoff (where the glider stood at the first frame),
// the start, each turnpoint, the finish, and the landing (the takeoff's
// place again: home), each DDMMmmmN DDDMMmmmE and the point's name.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/simhost/record/flight_record.h"
#include "tools/simhost/record/map_units.h"

namespace simhost::record {

struct IgcHeader {
  std::string gliderType;                         // the user's aircraft title
  std::string version;                            // of simhost, for the firmware and hardware records
  std::string runId;                              // the run's identity, in a comment record; none when empty
  std::optional<task::Task> task = std::nullopt;  // declared in C records
};

// The fields of a B record, each written into `out` without a terminator:
// DDMMmmm N/S (8 characters), DDDMMmmm E/W (9), and an altitude in whole
// metres, five characters, a leading '-' below zero (5). Minutes are rounded
// to the thousandth, carrying into the degree.
void IgcLatitude(double degrees, char* out);
void IgcLongitude(double degrees, char* out);
void IgcAltitude(double metres, char* out);

// H-record text: printable ASCII without the characters the format reserves;
// anything else becomes '?', one for each character of UTF-8 text.
std::string IgcText(std::string_view text);

// Where `x` and `y` (arc-seconds north and east of the anchor) lie, degrees.
struct GlobePoint {
  double latitude, longitude;
};
GlobePoint OnGlobe(const GlobeAnchor& anchor, double x, double y);
// And back: where a latitude and longitude lie on the flat world.
MapPoint OnFlatWorld(const GlobeAnchor& anchor, double latitude, double longitude, double altitude);

// The civil date `days` after `date` (negative: before), by the days since 1970.
struct CivilDate {
  int year, month, day;
};
CivilDate DaysAfter(CivilDate date, long days);

// Writes the log as the flight goes. The header waits for the first frame,
// which brings the host's date.
class IgcWriter {
 public:
  IgcWriter(std::ostream& out, IgcHeader header, GlobeAnchor anchor);

  // Writes a fix for each whole simulated second this frame reached, from its
  // state: the first frame at or past a second stands for it.
  void Add(const FrameSample& sample);

  // Writes the header of a flight that flew no frame, from the state at its end.
  void Finish(const FrameSample& last);

  long Fixes() const { return fixes_; }

 private:
  void WriteHeader(const FrameSample& first);
  void WriteFix(long second, const FrameSample& sample);
  void WriteTask(const task::Task& task, int day, int month, int year, const FrameSample& first);

  std::ostream& out_;
  IgcHeader header_;
  GlobeAnchor anchor_;
  bool started_ = false;
  long timeOfDayAtStart_ = 0;  // UTC, whole seconds from the first fix's date, at simulated second 0
  long fixes_ = 0;             // the last simulated second written
};

}  // namespace simhost::record
