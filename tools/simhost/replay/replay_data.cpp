/*
 * Writes a flight as one JSON object, straight into a stream, fit to stand inside a page's script
 * element. WriteReplayData puts the plain fields first, then calls one function for each larger
 * part. All share one JsonOut, whose single flag places the commas, so calls must come in the
 * order of the text. The samples of `track` become columns of scaled whole numbers, held as
 * differences or runs, while thermals and wind are written only when they change enough. Events,
 * console lines and climbs come from the record and the analysis instead. A number that is not
 * finite never reaches the text.
 */
#include "tools/simhost/replay/replay_data.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/simhost/pictures/colours.h"
#include "tools/simhost/scenario/utf8.h"

namespace simhost::replay {
namespace {

using record::FrameSample;

constexpr double kPi = 3.14159265358979323846;
// Past this a value is broken, not a place or a speed; it is held to it.
constexpr double kLargest = 1e12;

// The nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3. NaN passes
// through a clamp unchanged, so it is caught first; the clamp then keeps llround within its range.
std::int64_t Whole(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(std::llround(std::clamp(v, -kLargest, kLargest)));
}

// A number with at most `decimals` places, for the lists that are not series.
double Rounded(double v, int decimals) {
  if (!std::isfinite(v)) return 0.0;
  const double scale = std::pow(10.0, decimals);
  // Held to kLargest before scaling, so the product stays finite for the few places used here.
  // With 2 decimals, 3.14159 becomes 314.159, then 314, then 3.14.
  return std::round(std::clamp(v, -kLargest, kLargest) * scale) / scale;
}

// The JSON written as it goes, into the stream: nothing of the flight's
// length is held, and nothing is left to take apart if writing fails.
class JsonOut {
 public:
  explicit JsonOut(std::ostream& out) : out_(out) {}

  void Number(double v) {
    Separate();
    // The shortest text of a double takes at most 24 characters, so to_chars cannot run out of
    // room and its error code needs no look.
    char text[48];
    // The shortest text that reads back as the value; JSON has no infinity.
    out_.write(text, std::to_chars(text, text + sizeof text, std::isfinite(v) ? v : 0.0).ptr - text);
  }
  void Integer(std::int64_t v) {
    Separate();
    char text[24];
    out_.write(text, std::to_chars(text, text + sizeof text, v).ptr - text);
  }
  void Null() {
    Separate();
    out_ << "null";
  }
  void Bool(bool v) {
    Separate();
    out_ << (v ? "true" : "false");
  }
  // UTF-8 kept, any other byte as U+FFFD; '<' as "\u003c", so that no text
  // ends the script element that holds it or opens a comment in it.
  void String(std::string_view text) {
    Separate();
    out_ << '"';
    // Writes the good text before each bad byte, then the replacement, and goes on one byte later.
    // Every pass with a bad byte therefore shortens the text, and three bad bytes in a row give
    // three replacements.
    while (!text.empty()) {
      const std::optional<std::size_t> bad = scenario::FirstNonUtf8Byte(text);
      Escaped(text.substr(0, bad.value_or(text.size())));
      if (!bad) break;
      out_ << "\\ufffd";
      text.remove_prefix(*bad + 1);
    }
    out_ << '"';
  }
  // String puts the comma that parts this key from the member before it. The flag is cleared
  // afterwards, since the value must follow the colon without one.
  void Key(std::string_view key) {
    String(key);
    out_ << ':';
    separate_ = false;
  }
  void Open(char bracket) {
    Separate();
    out_ << bracket;
    separate_ = false;
  }
  // A closed array or object is itself a value in the one around it, so the next item there needs
  // a comma. That is why one flag serves any depth of nesting, and why an empty array comes out as
  // plain brackets.
  void Close(char bracket) {
    out_ << bracket;
    separate_ = true;
  }

 private:
  // A comma before a value or key that follows another in its array or object.
  void Separate() {
    if (separate_) out_ << ',';
    separate_ = true;
  }

  // UTF-8 text, escaped as JSON and for the script element.
  void Escaped(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Unsigned, so that the bytes of a multi-byte character, 0x80 and up, do not count as
      // negative and fall into the control characters below.
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '"' || c == '\\') {
        out_ << '\\' << static_cast<char>(c);
      } else if (c == '\n') {
        out_ << "\\n";
      } else if (c < 0x20 || c == 0x7f) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
        out_ << escaped;
      } else if (c == '<') {
        out_ << "\\u003c";
      } else {
        out_ << static_cast<char>(c);
      }
    }
  }

  std::ostream& out_;
  bool separate_ = false;  // a value came before in the array or object
};

// A heading as 0 to 3599. fmod keeps the sign, so -90 degrees is lifted to 270 and gives 2700. The
// last remainder is for rounding up: 359.97 degrees becomes 3600 tenths, which must read as 0.
std::int64_t HeadingTenths(double radians) {
  if (!std::isfinite(radians)) return 0;
  const double degrees = std::fmod(radians * 180.0 / kPi, 360.0);
  return Whole((degrees < 0 ? degrees + 360.0 : degrees) * 10.0) % 3600;
}

// The differences of whole numbers, the first one first; `value` gives each
// sample's.
template <class Value>
void DeltaSeries(JsonOut& json, const char* key, std::span<const FrameSample> track, Value value) {
  json.Key(key);
  json.Open('[');
  // Starting from 0 makes the first entry the value itself: 100, 103, 101 is written 100, 3, -2.
  // The values are rounded before they are subtracted, so a reader's running sum gives them back
  // exactly, with no drift.
  std::int64_t last = 0;
  for (const FrameSample& s : track) {
    // Called once for each sample, in order. HeadingSeries and the tow aircraft's series pass
    // functions that remember the last value and depend on this.
    const std::int64_t v = value(s);
    json.Integer(v - last);
    last = v;
  }
  json.Close(']');
}

// Headings in tenths of a degree, each step the short way round.
template <class Value>
void HeadingSeries(JsonOut& json, const char* key, std::span<const FrameSample> track, Value value) {
  // The heading unwound: it may pass 3600 or fall below 0, and readers must take it modulo 3600.
  std::int64_t last = 0;
  DeltaSeries(json, key, track, [&](const FrameSample& s) {
    // The double remainder brings the step into 0 to 3599 even when the difference is negative.
    // From 3590 to 10 the difference is -3580, which becomes 20, and `last` goes to 3610. Steps
    // above 1800 turn negative; exactly 1800 stays positive. The first step counts from 0, so a
    // first heading of 3590 is written as -10.
    std::int64_t step = ((value(s) - last) % 3600 + 3600) % 3600;
    if (step > 1800) step -= 3600;
    return last += step;
  });
}

// [[index, value], ...]: from sample `index` on, the value is `value`.
template <class Value>
void Runs(JsonOut& json, const char* key, std::span<const FrameSample> track, Value value) {
  json.Key(key);
  json.Open('[');
  // Empty at first, and so unequal to any value: the first sample always opens a run, even with 0.
  // The values 0, 0, 1, 1, 0 give [[0,0],[2,1],[4,0]].
  std::optional<int> last;
  for (std::size_t i = 0; i < track.size(); ++i) {
    const int v = value(track[i]);
    if (last == v) continue;
    last = v;
    json.Open('[');
    json.Integer(static_cast<std::int64_t>(i));
    json.Integer(v);
    json.Close(']');
  }
  json.Close(']');
}

// Whatever reads these columns must undo their scales: time is in hundredths of a second; map
// positions, headings and speeds are in tenths; altitudes, vertical speed and the needle are
// whole. Each column has one entry for each sample, so an index means the same sample in all of
// them and in the runs.
void Track(JsonOut& json, std::span<const FrameSample> track, const pictures::MapView& view) {
  using S = const FrameSample&;
  json.Key("track");
  json.Open('{');
  json.Key("n");
  json.Integer(static_cast<std::int64_t>(track.size()));
  DeltaSeries(json, "t", track, [](S s) { return Whole(s.simSeconds * 100.0); });
  const auto place = [&](const record::MapPoint& p) { return view.ToPixel(p.x, p.y); };
  DeltaSeries(json, "x", track, [&](S s) { return Whole(place(s.user.position).x * 10.0); });
  DeltaSeries(json, "y", track, [&](S s) { return Whole(place(s.user.position).y * 10.0); });
  DeltaSeries(json, "alt", track, [](S s) { return Whole(s.user.position.altitude); });
  HeadingSeries(json, "hdg", track, [](S s) { return HeadingTenths(s.user.headingRadians); });
  DeltaSeries(json, "ias", track, [](S s) { return Whole(s.user.speedKnots * 10.0); });
  DeltaSeries(json, "gs", track, [](S s) { return Whole(s.user.groundSpeedKnots * 10.0); });
  DeltaSeries(json, "vs", track, [](S s) { return Whole(s.user.verticalSpeedFpm); });
  // 0 also stands for a needle without a value; only the hasNeedle runs tell the two apart.
  DeltaSeries(json, "needle", track, [](S s) { return s.hasNeedle ? Whole(s.needle) : 0; });
  Runs(json, "hasNeedle", track, [](S s) { return s.hasNeedle ? 1 : 0; });
  Runs(json, "phase", track, [](S s) { return static_cast<int>(s.phase); });
  Runs(json, "tug", track, [](S s) { return s.tug.present ? 1 : 0; });
  // While there is no tow aircraft its series repeat where it was last.
  const auto tug = [](auto value) {
    // Each call makes a function with its own `last`, so every series needs its own wrapper.
    // Before the tow aircraft first appears the value is 0, and during an absence the differences
    // are 0.
    return [value, last = std::int64_t{0}](S s) mutable { return last = s.tug.present ? value(s) : last; };
  };
  DeltaSeries(json, "tx", track, tug([&](S s) { return Whole(place(s.tug.position).x * 10.0); }));
  DeltaSeries(json, "ty", track, tug([&](S s) { return Whole(place(s.tug.position).y * 10.0); }));
  DeltaSeries(json, "talt", track, tug([](S s) { return Whole(s.tug.position.altitude); }));
  HeadingSeries(json, "thdg", track, tug([](S s) { return HeadingTenths(s.tug.headingRadians); }));
  Runs(json, "rope", track, [](S s) { return s.tug.present && s.phase == record::Phase::kTow ? 1 : 0; });
  json.Close('}');
}

// Each slot's centre as it changes: formed, moved by half a unit or more,
// replaced (a jump), or fallen empty.
void Thermals(JsonOut& json, const record::FlightRecord& record, std::span<const FrameSample> track,
              const pictures::MapView& view) {
  json.Key("thermals");
  json.Open('{');
  json.Key("radius");
  // The radius goes through the view's scale to match the centres below, which are in its pixels.
  // A negative radius counts as 0.
  json.Number(Rounded(std::max(record.thermalRadiusFeet, 0.0) * view.scale, 2));
  json.Key("changes");
  json.Open('[');
  // The centre last written for each slot, not the one in the sample before, so slow drift adds
  // up: at 0.2 a sample the third step reaches 0.6 and is written. Slots that start empty write
  // nothing until a thermal forms.
  std::array<std::optional<pictures::SvgPoint>, 3> shown{};
  for (const FrameSample& s : track) {
    for (std::size_t slot = 0; slot < s.thermals.size(); ++slot) {
      const record::ThermalSample& th = s.thermals[slot];
      std::optional<pictures::SvgPoint> now;
      if (th.active) now = view.ToPixel(th.x, th.y);
      const std::optional<pictures::SvgPoint>& was = shown[slot];
      const bool changed =
          now.has_value() != was.has_value() || (now && std::hypot(now->x - was->x, now->y - was->y) >= 0.5);
      if (!changed) continue;
      shown[slot] = now;
      json.Open('[');
      json.Number(Rounded(s.simSeconds, 2));
      json.Integer(static_cast<std::int64_t>(slot) + 1);
      if (now) {
        json.Number(Rounded(now->x, 1));
        json.Number(Rounded(now->y, 1));
      } else {
        // Two nulls in place of the position, so that each change has four entries.
        json.Null();
        json.Null();
      }
      json.Close(']');
    }
  }
  json.Close(']');
  json.Close('}');
}

// None for a log: its samples' wind is only the default.
void Wind(JsonOut& json, const record::FlightRecord& record, std::span<const FrameSample> track) {
  json.Key("wind");
  json.Open('[');
  // The wind last written, against which later samples are compared, so a slow change is still
  // caught once it adds up. Samples without a finite wind leave it alone.
  std::optional<std::pair<double, double>> last;
  for (const FrameSample& s : record.fromLog ? std::span<const FrameSample>{} : track) {
    if (!std::isfinite(s.windFromDegrees) || !std::isfinite(s.windKnots)) continue;
    if (last) {
      // The turn the short way round: from 359.8 to 0.4 degrees the difference is -359.4, whose
      // remainder is 0.6, under the one degree that counts.
      const double turn = std::abs(std::remainder(s.windFromDegrees - last->first, 360.0));
      if (turn < 1.0 && std::abs(s.windKnots - last->second) < 0.5) continue;
    }
    last.emplace(s.windFromDegrees, s.windKnots);
    // The inner fmod may be negative, as -30 stays -30; adding 360 gives 330. The outer one brings
    // 405, from a plain 45, back to 45.
    const double from = std::fmod(std::fmod(s.windFromDegrees, 360.0) + 360.0, 360.0);
    json.Open('[');
    json.Number(Rounded(s.simSeconds, 2));
    json.Number(Rounded(from, 1));
    json.Number(Rounded(s.windKnots, 1));
    json.Close(']');
  }
  json.Close(']');
}

// A gain of 1234.4 ft at 3.26 kt reads "+1234 ft, 3.3 kt". A loss gets its sign from the number
// itself and a zero gain has none. Whole and Rounded bound both figures, so the text fits its
// buffer.
std::string ClimbText(const analysis::Climb& c) {
  const std::int64_t gain = Whole(c.gainFeet);
  char text[64];
  std::snprintf(text, sizeof text, "%s%lld ft, %.1f kt", gain > 0 ? "+" : "", static_cast<long long>(gain),
                Rounded(c.averageClimbKnots, 1));
  return text;
}

// [t, kind, text]
void Line(JsonOut& json, double t, std::string_view kind, std::string_view text) {
  json.Open('[');
  json.Number(t);
  json.String(kind);
  json.String(text);
  json.Close(']');
}

void Events(JsonOut& json, const record::FlightRecord& record, const analysis::FlightAnalysis& analysis) {
  struct Event {
    double t;
    const char* kind;
    std::string text;
  };
  std::vector<Event> events;
  // Adds an event only if the moment was reached, so a flight without a tow simply lacks those
  // lines.
  const auto moment = [&](const std::optional<record::Moment>& m, const char* kind, std::string text) {
    if (m) events.push_back({m->simSeconds, kind, std::move(text)});
  };
  moment(record.towStart, "tow", "attached to the tow aircraft");
  moment(record.release, record.ropeBroke ? "rope-broke" : "release", record.ropeBroke ? "the rope broke" : "released");
  moment(record.tugTouchdown, "tug-touchdown", "the tow aircraft touched down");
  moment(record.tugStopped, "tug-stopped", "the tow aircraft stopped");
  moment(record.userTouchdown, "touchdown", "the glider touched down");
  moment(record.userAtRest, "at-rest", record.landedOut ? "at rest, landed out" : "at rest");
  if (record.outlanding) {
    events.push_back({record.outlanding->chosenSeconds, "outlanding", "lands out in " + record.outlanding->fieldName});
  }
  for (const analysis::Climb& c : analysis.climbs) events.push_back({c.startSeconds, "climb", ClimbText(c)});
  if (analysis.task) {
    const analysis::TaskAnalysis& task = *analysis.task;
    if (task.startSeconds) events.push_back({*task.startSeconds, "task-start", "task started"});
    for (std::size_t i = 0; i < task.turnpointSeconds.size(); ++i) {
      std::string text = "turnpoint " + std::to_string(i + 1);
      // The analysis gives the times and the record the names, so the name is added only where the
      // record's task has a turnpoint at that index. Index 1 reads "turnpoint 2: " and its name.
      if (record.task && i < record.task->turnpoints.size()) text += ": " + record.task->turnpoints[i].name;
      events.push_back({task.turnpointSeconds[i], "turnpoint", std::move(text)});
    }
    if (task.finishSeconds) events.push_back({*task.finishSeconds, "finish", "finished"});
  }
  // Each thermal's end: another formed in its slot then, or the slot fell empty.
  for (const record::ThermalLife& life : record.thermalLives) {
    if (!life.replacedSeconds) continue;
    // The times are compared for exact equality, so the new thermal's forming time must be the
    // very value stored as the old one's end; a slot refilled later counts as gone.
    const bool replaced =
        std::any_of(record.thermalLives.begin(), record.thermalLives.end(), [&](const record::ThermalLife& next) {
          return next.slot == life.slot && next.formedSeconds == *life.replacedSeconds;
        });
    events.push_back({*life.replacedSeconds, "thermal-replaced",
                      "thermal " + std::to_string(life.slot) + (replaced ? " replaced" : " gone")});
  }
  // The events were gathered by kind, not by time. The stable sort keeps that order among equal
  // times, so a release comes before a climb that starts at the same moment.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
  json.Key("events");
  json.Open('[');
  for (const Event& e : events) Line(json, e.t, e.kind, e.text);
  json.Close(']');
}

void Console(JsonOut& json, const record::FlightRecord& record) {
  json.Key("console");
  json.Open('[');
  for (const record::ConsoleLine& line : record.console) {
    // The view ends at the first NUL, so the line's buffer must hold one; what lies after it is
    // not written.
    const std::string_view text(line.text.data());
    Line(json, line.simSeconds, ConsoleKind(text), text);
  }
  json.Close(']');
  json.Key("consoleDropped");
  json.Integer(record.consoleDropped);
}

void Climbs(JsonOut& json, const analysis::FlightAnalysis& analysis) {
  json.Key("climbs");
  json.Open('[');
  for (const analysis::Climb& c : analysis.climbs) {
    json.Open('[');
    // Start and end in seconds as they are, the gain in whole feet and the average in hundredths
    // of a knot. Readers go by position, so the order must hold.
    for (const double v : {c.startSeconds, c.endSeconds, Rounded(c.gainFeet, 0), Rounded(c.averageClimbKnots, 2)}) {
      json.Number(v);
    }
    json.Close(']');
  }
  json.Close(']');
}

}  // namespace

// The colon must follow the word directly: "status: ok" is a status, while "status ok" is a note.
// The length test comes first so that the look at the next character stays inside the line. The
// result is a string literal, which a caller may keep.
const char* ConsoleKind(std::string_view line) {
  for (const char* kind : {"status", "message", "thermals", "weather", "host"}) {
    const std::string_view k(kind);
    if (line.size() > k.size() && line.starts_with(k) && line[k.size()] == ':') return kind;
  }
  return "note";
}

void WriteReplayData(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis,
                     std::span<const FrameSample> track, const pictures::MapView& view, std::string_view title,
                     std::string_view source, std::ostream& out) {
  JsonOut json(out);
  json.Open('{');
  json.Key("version");
  json.Integer(1);
  json.Key("title");
  json.String(title);
  json.Key("source");
  json.String(source);
  json.Key("fromLog");
  json.Bool(record.fromLog);
  json.Key("scenario");
  if (record.scenarioName.empty()) {
    json.Null();
  } else {
    json.String(record.scenarioName);
  }
  json.Key("start");
  // The first and last samples exist only when the track is not empty; without any, both times are
  // 0.
  json.Number(track.empty() ? 0.0 : track.front().simSeconds);
  json.Key("end");
  json.Number(track.empty() ? 0.0 : track.back().simSeconds);
  json.Key("fieldElevationFeet");
  json.Number(Rounded(record.fieldElevationFeet, 2));
  json.Key("colours");
  json.Open('{');
  for (const auto& [name, colour] : {std::pair{"glider", pictures::kGliderColour},
                                     {"tug", pictures::kTugColour},
                                     {"climb", pictures::kClimbColour},
                                     {"task", pictures::kTaskColour},
                                     {"thermal", pictures::kThermalColour},
                                     {"rope", "#555555"},
                                     {"wind", "#555555"}}) {
    json.Key(name);
    json.String(colour);
  }
  json.Close('}');
  json.Key("phases");
  json.Open('[');
  // The phase runs hold numbers that index this list, so the enumerators must run from 0 without
  // gaps and kAtRest must stay the last; a phase added after it would have no name here.
  for (int p = 0; p <= static_cast<int>(record::Phase::kAtRest); ++p) {
    json.String(record::PhaseName(static_cast<record::Phase>(p)));
  }
  json.Close(']');
  Track(json, track, view);
  Thermals(json, record, track, view);
  Wind(json, record, track);
  Events(json, record, analysis);
  Console(json, record);
  Climbs(json, analysis);
  json.Close('}');
}

}  // namespace simhost::replay
