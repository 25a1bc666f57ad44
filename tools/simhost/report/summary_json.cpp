/*
 * Builds the summary as one JSON tree and writes it out in a single step at the end, so an
 * exception while filling leaves the stream untouched. WriteSummaryJson owns the tree; the Fill
 * functions receive a reference to a place already inside it and add their keys there. ObjectAt,
 * ArrayAt and NewObjectIn make those places, always empty at first. Something the flight did not
 * have keeps its key with null, or an empty array for a list, so a reader finds the same keys at
 * the top level each time. The library's default object sorts its keys, so the order of the
 * assignments does not show in the output.
 */
#include "tools/simhost/report/summary_json.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/output/run_id.h"

namespace simhost::report {
namespace {

using nlohmann::json;

// Running out of memory here must end the run with "out of memory" like
// anywhere else, and the library makes that take care:
// - its destructor allocates to take apart a value that holds others, where
//   it may not throw. So every value is built where it stays, inside the
//   summary, and the summary is emptied from its leaves up before it goes
//   (which allocates nothing): no filled value is ever left to a destructor,
//   neither a temporary nor one an exception unwinds.
// - its brace-list constructor ends the program when an allocation fails
//   inside it, so objects are filled key by key.

void Empty(json& j) noexcept {
  // Numbers, strings and null hold no other values and are left as they are. For the rest the
  // children are emptied first: when clear() destroys them, each is a leaf or an empty container.
  if (j.is_array() || j.is_object()) {
    for (json& child : j) Empty(child);
    j.clear();
  }
}

// Empties the value it refers to when the scope ends, on a normal return as well as when an
// exception passes through. It does not own the value, which must outlive it; copying is ruled out
// so that one guard answers for one tree.
class EmptiedAtExit {
 public:
  explicit EmptiedAtExit(json& j) : j_(j) {}
  ~EmptiedAtExit() { Empty(j_); }
  EmptiedAtExit(const EmptiedAtExit&) = delete;
  EmptiedAtExit& operator=(const EmptiedAtExit&) = delete;

 private:
  json& j_;
};

// The temporary assigned here is still empty, which keeps to the rule above; the caller fills the
// value in its place. The reference stays good while more keys are added to the parent, because
// the default object is a std::map, but assigning to the same key again replaces what it refers
// to.
json& ObjectAt(json& parent, const char* key) { return parent[key] = json::object(); }
json& ArrayAt(json& parent, const char* key) { return parent[key] = json::array(); }
// An array keeps its elements in a vector, so adding the next one may move this one and leave the
// reference dangling. Fill an element completely before asking for another, as the loops below do.
json& NewObjectIn(json& array) { return array.emplace_back(json::object()); }

// Returning a json by value is within the rule above only because a plain number or null holds no
// other values. Do not use it for a T that would become an array or an object.
template <class T>
json OrNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

// Only the time of the moment is kept; a moment that never came gives null, not 0, which would
// read as the start of the flight.
json SecondsOf(const std::optional<record::Moment>& moment) {
  return moment ? json(moment->simSeconds) : json(nullptr);
}

void FillClimb(json& j, const analysis::Climb& c) {
  j["start_s"] = c.startSeconds;
  j["end_s"] = c.endSeconds;
  j["duration_s"] = c.durationSeconds;
  j["entry_altitude_ft"] = c.entryFeet;
  j["exit_altitude_ft"] = c.exitFeet;
  j["gain_ft"] = c.gainFeet;
  j["average_climb_kt"] = c.averageClimbKnots;
  j["average_climb_fpm"] = c.averageClimbFpm;
  j["turn"] = analysis::TurnName(c.turn);
  // A climb that was matched to no thermal still has the key, as null.
  if (c.thermal) {
    json& thermal = ObjectAt(j, "thermara_thermal");
    thermal["x_arcsec"] = c.thermal->x;
    thermal["y_arcsec"] = c.thermal->y;
    thermal["distance_ft"] = c.thermal->distanceFeet;
  } else {
    j["thermara_thermal"] = nullptr;
  }
}

void FillCruise(json& j, const analysis::Cruise& c) {
  j["start_s"] = c.startSeconds;
  j["end_s"] = c.endSeconds;
  j["distance_nm"] = c.distanceNauticalMiles;
  j["height_lost_ft"] = c.heightLostFeet;
  j["speed_kt"] = c.speedKnots;
  j["glide_ratio"] = OrNull(c.glideRatio);
}

void FillWeather(json& j, const record::WeatherVariation& v) {
  const record::WeatherSample& w = v.weather;
  j["time_s"] = v.simSeconds;
  j["surface_temperature_f"] = w.surfaceTemperature;
  j["dew_point_f"] = w.dewPoint;
  j["wind_direction_deg"] = w.windDirection;
  j["wind_speed_kt"] = w.windSpeed;
  j["gust_speed_kt"] = w.gustSpeed;
  j["layer_base_ft"] = w.layerBase;
  j["layer_height_ft"] = w.layerHeight;
  j["changes_folded"] = v.folded;
}

// Draws on two sources: the touchdown and its place come from the analysis, the time at rest and
// the runway flag from the record. A glider still rolling when the flight ended has a null
// at_rest_s.
void FillLanding(json& j, const analysis::Landing& landing, const record::FlightRecord& r) {
  j["touchdown_s"] = landing.seconds;
  j["x_arcsec"] = landing.where.x;
  j["y_arcsec"] = landing.where.y;
  j["altitude_ft"] = landing.where.altitude;
  j["runway_distance_ft"] = landing.runwayDistanceFeet;
  j["at_rest_s"] = SecondsOf(r.userAtRest);
  j["on_runway"] = r.landedAtField;
}

// `j` must be an array already, made by ArrayAt; with no points it then stays [] instead of null.
void FillPoints(json& j, const std::vector<analysis::ScoredPoint>& points) {
  for (const analysis::ScoredPoint& p : points) {
    json& point = NewObjectIn(j);
    point["time_s"] = p.seconds;
    point["latitude_deg"] = p.latitude;
    point["longitude_deg"] = p.longitude;
  }
}

void FillTask(json& j, const analysis::TaskAnalysis& t) {
  j["distance_km"] = t.distanceKm;
  j["start_s"] = OrNull(t.startSeconds);
  json& turnpoints = ArrayAt(j, "turnpoints_s");
  // push_back makes a temporary json from the number, which the rule above allows as it holds no
  // others.
  for (const double s : t.turnpointSeconds) turnpoints.push_back(s);
  j["finish_s"] = OrNull(t.finishSeconds);
  j["finished"] = t.finished;
  j["speed_kmh"] = OrNull(t.speedKmh);
  j["flown_km"] = t.flownKm;
  json& legs = ArrayAt(j, "legs");
  for (const analysis::TaskLeg& l : t.legs) {
    json& leg = NewObjectIn(legs);
    leg["from"] = l.from;
    leg["to"] = l.to;
    leg["distance_km"] = l.distanceKm;
    leg["start_s"] = OrNull(l.startSeconds);
    leg["end_s"] = OrNull(l.endSeconds);
    leg["speed_kmh"] = OrNull(l.speedKmh);
    leg["climbs"] = l.climbs;
    leg["average_climb_kt"] = l.averageClimbKnots;
    leg["average_climb_fpm"] = l.averageClimbFpm;
  }
}

// Takes the parent and the key, where the other Fill functions take their own object, because
// without a triangle there must be a null and no object.
void FillTriangle(json& parent, const char* key, const std::optional<analysis::ContestTriangle>& t) {
  if (!t) {
    parent[key] = nullptr;
    return;
  }
  json& j = ObjectAt(parent, key);
  j["distance_km"] = t->distanceKm;
  j["perimeter_km"] = t->perimeterKm;
  j["gap_km"] = t->gapKm;
  // Null unless the search stopped early; then it is the length no triangle can exceed.
  j["at_most_km"] = OrNull(t->atMostKm);
  FillPoints(ArrayAt(j, "points"), t->points);
}

void FillContest(json& j, const analysis::ContestAnalysis& c) {
  if (c.freeDistance) {
    json& free = ObjectAt(j, "free_distance");
    free["distance_km"] = c.freeDistance->distanceKm;
    FillPoints(ArrayAt(free, "points"), c.freeDistance->points);
  } else {
    j["free_distance"] = nullptr;
  }
  FillTriangle(j, "flat_triangle", c.flatTriangle);
  FillTriangle(j, "fai_triangle", c.faiTriangle);
}

// Strings, like numbers, are leaves, so these temporaries are allowed too.
void FillStrings(json& j, const std::vector<std::string>& texts) {
  for (const std::string& t : texts) j.push_back(t);
}

}  // namespace

void WriteSummaryJson(const flight::FlightResult& result, const analysis::FlightAnalysis& a, std::ostream& out) {
  const record::FlightRecord& r = result.record;
  json summary = json::object();
  // Must be declared after `summary`: locals are destroyed in reverse order, so the tree is
  // emptied before its own destructor runs. Put the other way round, the guard would touch a dead
  // value.
  const EmptiedAtExit emptied(summary);
  summary["scenario"] = r.scenarioName;
  summary["run_id"] = output::RunId();
  json& set = ArrayAt(summary, "set");
  for (const scenario::Setting& s : result.settings) {
    json& setting = NewObjectIn(set);
    setting["key"] = s.key;
    // The value goes in as the text it was set with, so a number appears in quotes.
    setting["value"] = s.value;
  }
  summary["flown_s"] = r.flownSeconds;
  summary["asked_s"] = result.durationSeconds;
  summary["frames"] = r.frames;
  summary["interrupted"] = result.interrupted;
  summary["complete"] = result.Complete();
  // The object is there even for a flight without a tow, with nulls for its times.
  json& tow = ObjectAt(summary, "tow");
  tow["start_s"] = SecondsOf(r.towStart);
  tow["release_s"] = SecondsOf(r.release);
  tow["duration_s"] = OrNull(a.towSeconds);
  tow["release_altitude_ft"] = OrNull(a.releaseFeet);
  tow["release_above_field_ft"] = OrNull(a.releaseAboveFieldFeet);
  tow["rope_broke"] = r.ropeBroke;
  json& tug = ObjectAt(summary, "tow_aircraft");
  tug["touchdown_s"] = SecondsOf(r.tugTouchdown);
  tug["removed_s"] = SecondsOf(r.tugStopped);
  summary["best_thermal_climb_ft"] = r.bestThermalClimbFeet;
  summary["thermals_used"] = r.thermalsUsed;
  summary["thermals_formed"] = r.thermalsFormed;
  summary["thermals_replaced"] = r.thermalsReplaced;
  summary["landed_out"] = r.landedOut;
  if (r.outlanding) {
    json& field = ObjectAt(summary, "outlanding");
    field["field"] = r.outlanding->fieldName;
    field["chosen_s"] = r.outlanding->chosenSeconds;
    field["finish_nm"] = r.outlanding->finishFeet / record::kFeetPerNauticalMile;
  } else {
    summary["outlanding"] = nullptr;
  }
  json& thermals = ArrayAt(summary, "thermals");
  // The new element is made in the array first and filled there, never built outside and copied
  // in.
  for (const analysis::Climb& c : a.climbs) FillClimb(NewObjectIn(thermals), c);
  json& cruises = ArrayAt(summary, "cruises");
  for (const analysis::Cruise& c : a.cruises) FillCruise(NewObjectIn(cruises), c);
  summary["free_flight_s"] = a.freeFlightSeconds;
  summary["circling_s"] = a.circlingSeconds;
  summary["circling_share"] = a.circlingShare;
  summary["average_climb_kt"] = a.averageClimbKnots;
  summary["average_climb_fpm"] = a.averageClimbFpm;
  summary["distance_nm"] = a.distanceNauticalMiles;
  summary["highest_altitude_ft"] = a.highestFeet;
  summary["airborne_s"] = a.airborneSeconds;
  if (a.landing) {
    FillLanding(ObjectAt(summary, "landing"), *a.landing, r);
  } else {
    summary["landing"] = nullptr;
  }
  if (a.task) {
    FillTask(ObjectAt(summary, "task"), *a.task);
  } else {
    summary["task"] = nullptr;
  }
  if (a.contest) {
    FillContest(ObjectAt(summary, "contest"), *a.contest);
  } else {
    summary["contest"] = nullptr;
  }
  json& weather = ArrayAt(summary, "weather");
  for (const record::WeatherVariation& v : r.weather) FillWeather(NewObjectIn(weather), v);
  summary["needle_values"] = r.needleValues;
  json& notes = ArrayAt(summary, "host_notes");
  for (const record::HostNote& n : r.notes) {
    json& note = NewObjectIn(notes);
    note["first_s"] = n.simSeconds;
    note["text"] = n.text;
    note["count"] = n.count;
  }
  FillStrings(ArrayAt(summary, "breaches"), result.breaches);
  FillStrings(ArrayAt(summary, "not_shown"), result.unmet);
  // An empty text means nothing was waited for, and readers get null for it rather than "".
  if (result.waiting.empty()) {
    summary["waiting"] = nullptr;
  } else {
    summary["waiting"] = result.waiting;
  }
  // Texts from files and plug-ins may hold any bytes: those that are no
  // UTF-8 are replaced rather than stopping the summary.
  out << summary.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace simhost::report
