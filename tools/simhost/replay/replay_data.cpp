#include "tools/simhost/replay/replay_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tools/simhost/pictures/colours.h"

namespace simhost::replay {
namespace {

using Json = nlohmann::ordered_json;
using record::FrameSample;

constexpr double kPi = 3.14159265358979323846;
// Past this a value is broken, not a place or a speed; it is held to it.
constexpr double kLargest = 1e12;

std::int64_t Whole(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int64_t>(std::llround(std::clamp(v, -kLargest, kLargest)));
}

// A number with at most `decimals` places, for the lists that are not series.
double Rounded(double v, int decimals) {
  if (!std::isfinite(v)) return 0.0;
  const double scale = std::pow(10.0, decimals);
  return std::round(std::clamp(v, -kLargest, kLargest) * scale) / scale;
}

// Whole numbers given as the first and then each one's difference from the
// one before.
class DeltaSeries {
 public:
  explicit DeltaSeries(std::size_t n) { values_.reserve(n); }
  void Add(std::int64_t v) {
    values_.push_back(v - last_);
    last_ = v;
  }
  // A heading in tenths of a degree, the short way round from the last one.
  void AddHeading(std::int64_t tenths) {
    std::int64_t step = ((tenths - last_) % 3600 + 3600) % 3600;
    if (step > 1800) step -= 3600;
    values_.push_back(step);
    last_ += step;
  }
  Json ToJson() const { return Json(values_); }

 private:
  std::vector<std::int64_t> values_;
  std::int64_t last_ = 0;
};

// [[index, value], ...]: from sample `index` on, the value is `value`.
class Runs {
 public:
  void Add(std::size_t index, int value) {
    if (!runs_.empty() && runs_.back().second == value) return;
    runs_.emplace_back(index, value);
  }
  Json ToJson() const {
    Json out = Json::array();
    for (const auto& [index, value] : runs_) out.push_back(Json::array({index, value}));
    return out;
  }

 private:
  std::vector<std::pair<std::size_t, int>> runs_;
};

std::int64_t HeadingTenths(double radians) {
  if (!std::isfinite(radians)) return 0;
  const double degrees = std::fmod(radians * 180.0 / kPi, 360.0);
  return Whole((degrees < 0 ? degrees + 360.0 : degrees) * 10.0) % 3600;
}

Json TrackJson(std::span<const FrameSample> track, const pictures::MapView& view) {
  const std::size_t n = track.size();
  DeltaSeries t(n), x(n), y(n), alt(n), hdg(n), ias(n), gs(n), vs(n), needle(n);
  DeltaSeries tx(n), ty(n), talt(n), thdg(n);
  Runs hasNeedle, phase, tug, rope;
  // While there is no tow aircraft its series repeat where it was last.
  std::int64_t tugX = 0, tugY = 0, tugAlt = 0, tugHdg = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const FrameSample& s = track[i];
    t.Add(Whole(s.simSeconds * 100.0));
    const pictures::SvgPoint p = view.ToPixel(s.user.position.x, s.user.position.y);
    x.Add(Whole(p.x * 10.0));
    y.Add(Whole(p.y * 10.0));
    alt.Add(Whole(s.user.position.altitude));
    hdg.AddHeading(HeadingTenths(s.user.headingRadians));
    ias.Add(Whole(s.user.speedKnots * 10.0));
    gs.Add(Whole(s.user.groundSpeedKnots * 10.0));
    vs.Add(Whole(s.user.verticalSpeedFpm));
    needle.Add(s.hasNeedle ? Whole(s.needle) : 0);
    hasNeedle.Add(i, s.hasNeedle ? 1 : 0);
    phase.Add(i, static_cast<int>(s.phase));
    tug.Add(i, s.tug.present ? 1 : 0);
    rope.Add(i, s.tug.present && s.phase == record::Phase::kTow ? 1 : 0);
    if (s.tug.present) {
      const pictures::SvgPoint q = view.ToPixel(s.tug.position.x, s.tug.position.y);
      tugX = Whole(q.x * 10.0);
      tugY = Whole(q.y * 10.0);
      tugAlt = Whole(s.tug.position.altitude);
      tugHdg = HeadingTenths(s.tug.headingRadians);
    }
    tx.Add(tugX);
    ty.Add(tugY);
    talt.Add(tugAlt);
    thdg.AddHeading(tugHdg);
  }
  Json out;
  out["n"] = n;
  out["t"] = t.ToJson();
  out["x"] = x.ToJson();
  out["y"] = y.ToJson();
  out["alt"] = alt.ToJson();
  out["hdg"] = hdg.ToJson();
  out["ias"] = ias.ToJson();
  out["gs"] = gs.ToJson();
  out["vs"] = vs.ToJson();
  out["needle"] = needle.ToJson();
  out["hasNeedle"] = hasNeedle.ToJson();
  out["phase"] = phase.ToJson();
  out["tug"] = tug.ToJson();
  out["tx"] = tx.ToJson();
  out["ty"] = ty.ToJson();
  out["talt"] = talt.ToJson();
  out["thdg"] = thdg.ToJson();
  out["rope"] = rope.ToJson();
  return out;
}

// Each slot's centre as it changes: formed, moved by half a unit or more,
// replaced (a jump), or fallen empty.
Json ThermalsJson(const record::FlightRecord& record, std::span<const FrameSample> track,
                  const pictures::MapView& view) {
  Json changes = Json::array();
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
      const double t = Rounded(s.simSeconds, 2);
      if (now) {
        changes.push_back(Json::array({t, slot + 1, Rounded(now->x, 1), Rounded(now->y, 1)}));
      } else {
        changes.push_back(Json::array({t, slot + 1, nullptr, nullptr}));
      }
    }
  }
  Json out;
  out["radius"] = Rounded(std::max(record.thermalRadiusFeet, 0.0) * view.scale, 2);
  out["changes"] = std::move(changes);
  return out;
}

Json WindJson(std::span<const FrameSample> track) {
  Json out = Json::array();
  std::optional<std::pair<double, double>> last;
  for (const FrameSample& s : track) {
    if (!std::isfinite(s.windFromDegrees) || !std::isfinite(s.windKnots)) continue;
    if (last) {
      const double turn = std::abs(std::remainder(s.windFromDegrees - last->first, 360.0));
      if (turn < 1.0 && std::abs(s.windKnots - last->second) < 0.5) continue;
    }
    last.emplace(s.windFromDegrees, s.windKnots);
    const double from = std::fmod(std::fmod(s.windFromDegrees, 360.0) + 360.0, 360.0);
    out.push_back(Json::array({Rounded(s.simSeconds, 2), Rounded(from, 1), Rounded(s.windKnots, 1)}));
  }
  return out;
}

std::string ClimbText(const analysis::Climb& c) {
  const std::int64_t gain = Whole(c.gainFeet);
  char text[64];
  std::snprintf(text, sizeof text, "%s%lld ft, %.1f kt", gain > 0 ? "+" : "", static_cast<long long>(gain),
                Rounded(c.averageClimbKnots, 1));
  return text;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

Json EventsJson(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis) {
  struct Event {
    double t;
    const char* kind;
    std::string text;
  };
  std::vector<Event> events;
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
      if (record.task && i < record.task->turnpoints.size()) text += ": " + record.task->turnpoints[i].name;
      events.push_back({task.turnpointSeconds[i], "turnpoint", std::move(text)});
    }
    if (task.finishSeconds) events.push_back({*task.finishSeconds, "finish", "finished"});
  }
  // The thermals replaced, as the console said so at the time.
  for (const record::ConsoleLine& line : record.console) {
    const std::string_view text(line.text.data());
    if (StartsWith(text, "thermal ") &&
        (text.find(" replaced: ") != std::string_view::npos || text.find(" gone: ") != std::string_view::npos)) {
      events.push_back({line.simSeconds, "thermal-replaced", std::string(text.substr(0, text.find(':')))});
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
  Json out = Json::array();
  for (const Event& e : events) out.push_back(Json::array({e.t, e.kind, e.text}));
  return out;
}

Json ConsoleJson(const record::FlightRecord& record) {
  Json out = Json::array();
  for (const record::ConsoleLine& line : record.console) {
    const std::string_view text(line.text.data());
    out.push_back(Json::array({line.simSeconds, ConsoleKind(text), text}));
  }
  return out;
}

Json ClimbsJson(const analysis::FlightAnalysis& analysis) {
  Json out = Json::array();
  for (const analysis::Climb& c : analysis.climbs) {
    out.push_back(Json::array({c.startSeconds, c.endSeconds, Rounded(c.gainFeet, 0), Rounded(c.averageClimbKnots, 2)}));
  }
  return out;
}

// "</" inside a string would end the script element that holds the data;
// "<\/" reads as the same string. Outside strings JSON has no "<" at all.
void WriteScriptSafe(std::ostream& out, const std::string& text) {
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("</", from)) != std::string::npos; from = at + 2) {
    out.write(text.data() + from, static_cast<std::streamsize>(at - from));
    out << "<\\/";
  }
  out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

}  // namespace

const char* ConsoleKind(std::string_view line) {
  for (const char* kind : {"status", "message", "thermals", "weather", "host"}) {
    const std::string_view k(kind);
    if (line.size() > k.size() && StartsWith(line, k) && line[k.size()] == ':') return kind;
  }
  return "note";
}

void WriteReplayData(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis,
                     std::span<const FrameSample> track, const pictures::MapView& view, std::string_view title,
                     std::string_view source, std::ostream& out) {
  Json data;
  data["version"] = 1;
  data["title"] = title;
  data["source"] = source;
  data["scenario"] = record.scenarioName.empty() ? Json(nullptr) : Json(record.scenarioName);
  data["start"] = track.empty() ? 0.0 : track.front().simSeconds;
  data["end"] = track.empty() ? 0.0 : track.back().simSeconds;
  data["fieldElevationFeet"] = Rounded(record.fieldElevationFeet, 2);
  data["colours"] = {{"glider", pictures::kGliderColour},
                     {"tug", pictures::kTugColour},
                     {"climb", pictures::kClimbColour},
                     {"task", pictures::kTaskColour},
                     {"thermal", pictures::kThermalColour},
                     {"rope", "#555555"},
                     {"wind", "#555555"}};
  Json phases = Json::array();
  for (int p = 0; p <= static_cast<int>(record::Phase::kAtRest); ++p)
    phases.push_back(record::PhaseName(static_cast<record::Phase>(p)));
  data["phases"] = std::move(phases);
  data["track"] = TrackJson(track, view);
  data["thermals"] = ThermalsJson(record, track, view);
  data["wind"] = WindJson(track);
  data["events"] = EventsJson(record, analysis);
  data["console"] = ConsoleJson(record);
  data["consoleDropped"] = record.consoleDropped;
  data["climbs"] = ClimbsJson(analysis);
  // Text from the plug-ins may hold anything; what is not UTF-8 is replaced.
  WriteScriptSafe(out, data.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace simhost::replay
