// An IGC file as flight recorders of any make write it, read into plain
// values: the recorder (A), the header's date, pilot and glider (H), the fix
// extensions it announces (I), every fix (B) and the task it declares (C).
// Records the replay has no use for (G, L, E, F, K and the like) are passed
// over. Anything else wrong is refused with the line it is on: a reader of a
// file someone sent must not crash, hang or take memory without bound.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace simhost::igc {

// "line 12: ..." (from ReadIgc), "<file>: line 12: ..." (from ReadIgcFile).
class IgcError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct IgcDate {
  int year = 0;  // four digits: 80-99 are 1980-1999, 00-79 2000-2079
  int month = 0;
  int day = 0;
};

// An I record's entry: bytes `first` to `last` (1-based, as the format
// counts them) of every B record hold the three-letter `code`'s value.
struct FixExtension {
  int first = 0;
  int last = 0;
  std::string code;
};

struct IgcFix {
  long line = 0;           // in the file, for messages
  long seconds = 0;        // UTC from midnight of the log's first day: past 86400 after midnight
  double latitude = 0.0;   // degrees, north positive
  double longitude = 0.0;  // degrees, east positive
  bool valid = true;       // 'A' a 3D fix, 'V' not
  int pressureMetres = 0;  // 0 where the recorder has none
  int gnssMetres = 0;      // 0 where the receiver had none
  // The GNSS altitude when the fix has one (not 0), else the pressure one.
  int Metres() const { return gnssMetres != 0 ? gnssMetres : pressureMetres; }
};

struct IgcPoint {
  double latitude = 0.0;
  double longitude = 0.0;
  std::string name;
};

// The C records: the declaration's count of turnpoints and its points in
// order (takeoff, start, turnpoints, finish, landing, as recorders write
// them; some leave out the takeoff and landing).
struct IgcDeclaration {
  long line = 0;
  int turnpoints = 0;
  std::vector<IgcPoint> points;
};

struct IgcFlight {
  std::string recorder;  // the A record, after its 'A'
  std::optional<IgcDate> date;
  std::string pilot;
  std::string gliderType;
  std::string gliderId;
  std::optional<double> utcOffsetHours;  // HFTZN: local time less UTC
  std::vector<FixExtension> extensions;
  std::vector<IgcFix> fixes;  // time order, one a second at most
  long repeatedFixes = 0;     // of a second that already had one, left out
  std::optional<IgcDeclaration> declaration;
};

// Bounds on what a flight log can be. The format caps a record at 76
// characters; recorders' own comment records run longer, never to a
// kilobyte. Two fixes a second would be six days in 16 MiB: past 2^17 fixes
// (36 hours at one a second) a file is no flight's log.
inline constexpr std::size_t kLongestLine = 1000;
inline constexpr std::size_t kMostFixes = std::size_t{1} << 17;
inline constexpr std::size_t kMostDeclaredPoints = 100;

// Throws IgcError naming the line.
IgcFlight ReadIgc(std::string_view text);

// The file, read as every input simhost reads (a regular file of at most
// 16 MiB); throws IgcError naming the file.
IgcFlight ReadIgcFile(const std::filesystem::path& path);

}  // namespace simhost::igc
