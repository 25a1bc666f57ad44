#include "tools/simhost/report/summary_json.h"

#include <nlohmann/json.hpp>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/simhost/analysis/flight_analysis.h"

namespace simhost::report {
namespace {

using nlohmann::json;

// Objects are filled key by key, never from brace lists: the library's
// list constructor ends the program when an allocation fails inside it,
// where a key set on its own fails with std::bad_alloc like any other.
// And the library's destructor allocates to take apart a value that holds
// others, where it may not throw: each value is emptied from its leaves up
// before it goes, which allocates nothing, so running out of memory here
// ends the run with "out of memory" like anywhere else.

void Empty(json& j) noexcept {
  if (j.is_array() || j.is_object()) {
    for (json& child : j) Empty(child);
    j.clear();
  }
}

// `returned`: the value a function gives back, emptied only when it fails.
class Emptied {
 public:
  explicit Emptied(json& j, bool returned = false)
      : j_(j), failing_(returned ? std::uncaught_exceptions() + 1 : 0) {}
  ~Emptied() {
    if (std::uncaught_exceptions() >= failing_) Empty(j_);
  }
  Emptied(const Emptied&) = delete;
  Emptied& operator=(const Emptied&) = delete;

 private:
  json& j_;
  int failing_;
};

template <class T>
json OrNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json SecondsOf(const std::optional<record::Moment>& moment) {
  return moment ? json(moment->simSeconds) : json(nullptr);
}

json ClimbJson(const analysis::Climb& c) {
  json j = json::object();
  Emptied jGuard(j, true);
  j["start_s"] = c.startSeconds;
  j["end_s"] = c.endSeconds;
  j["duration_s"] = c.durationSeconds;
  j["entry_altitude_ft"] = c.entryFeet;
  j["exit_altitude_ft"] = c.exitFeet;
  j["gain_ft"] = c.gainFeet;
  j["average_climb_kt"] = c.averageClimbKnots;
  j["average_climb_fpm"] = c.averageClimbFpm;
  j["turn"] = analysis::TurnName(c.turn);
  json thermal = nullptr;
  Emptied thermalGuard(thermal);
  if (c.thermal) {
    thermal = json::object();
    thermal["x_arcsec"] = c.thermal->x;
    thermal["y_arcsec"] = c.thermal->y;
    thermal["distance_ft"] = c.thermal->distanceFeet;
  }
  j["thermara_thermal"] = std::move(thermal);
  return j;
}

json CruiseJson(const analysis::Cruise& c) {
  json j = json::object();
  Emptied jGuard(j, true);
  j["start_s"] = c.startSeconds;
  j["end_s"] = c.endSeconds;
  j["distance_nm"] = c.distanceNauticalMiles;
  j["height_lost_ft"] = c.heightLostFeet;
  j["speed_kt"] = c.speedKnots;
  j["glide_ratio"] = OrNull(c.glideRatio);
  return j;
}

json WeatherJson(const record::WeatherVariation& v) {
  const record::WeatherSample& w = v.weather;
  json j = json::object();
  Emptied jGuard(j, true);
  j["time_s"] = v.simSeconds;
  j["surface_temperature_f"] = w.surfaceTemperature;
  j["dew_point_f"] = w.dewPoint;
  j["wind_direction_deg"] = w.windDirection;
  j["wind_speed_kt"] = w.windSpeed;
  j["gust_speed_kt"] = w.gustSpeed;
  j["layer_base_ft"] = w.layerBase;
  j["layer_height_ft"] = w.layerHeight;
  j["changes_folded"] = v.folded;
  return j;
}

json LandingJson(const analysis::Landing& landing, const record::FlightRecord& r) {
  json j = json::object();
  Emptied jGuard(j, true);
  j["touchdown_s"] = landing.seconds;
  j["x_arcsec"] = landing.where.x;
  j["y_arcsec"] = landing.where.y;
  j["altitude_ft"] = landing.where.altitude;
  j["runway_distance_ft"] = landing.runwayDistanceFeet;
  j["at_rest_s"] = SecondsOf(r.userAtRest);
  j["on_runway"] = r.landedAtField;
  return j;
}

json Strings(const std::vector<std::string>& texts) {
  json j = json::array();
  Emptied jGuard(j, true);
  for (const std::string& t : texts) j.push_back(t);
  return j;
}

}  // namespace

void WriteSummaryJson(const flight::FlightResult& result, std::ostream& out) {
  const record::FlightRecord& r = result.record;
  const analysis::FlightAnalysis a = analysis::AnalyseFlight(r);
  json summary = json::object();
  Emptied summaryGuard(summary);
  summary["scenario"] = r.scenarioName;
  summary["flown_s"] = r.flownSeconds;
  summary["asked_s"] = result.durationSeconds;
  summary["frames"] = r.frames;
  summary["interrupted"] = result.interrupted;
  summary["complete"] = result.Complete();
  json tow = json::object();
  Emptied towGuard(tow);
  tow["start_s"] = SecondsOf(r.towStart);
  tow["release_s"] = SecondsOf(r.release);
  tow["duration_s"] = OrNull(a.towSeconds);
  tow["release_altitude_ft"] = OrNull(a.releaseFeet);
  tow["release_above_field_ft"] = OrNull(a.releaseAboveFieldFeet);
  summary["tow"] = std::move(tow);
  json tug = json::object();
  Emptied tugGuard(tug);
  tug["touchdown_s"] = SecondsOf(r.tugTouchdown);
  tug["removed_s"] = SecondsOf(r.tugStopped);
  summary["tow_aircraft"] = std::move(tug);
  summary["best_thermal_climb_ft"] = r.bestThermalClimbFeet;
  summary["thermals_used"] = r.thermalsUsed;
  json thermals = json::array();
  Emptied thermalsGuard(thermals);
  for (const analysis::Climb& c : a.climbs) {
    json item = ClimbJson(c);
    Emptied itemGuard(item);
    thermals.push_back(std::move(item));
  }
  summary["thermals"] = std::move(thermals);
  json cruises = json::array();
  Emptied cruisesGuard(cruises);
  for (const analysis::Cruise& c : a.cruises) {
    json item = CruiseJson(c);
    Emptied itemGuard(item);
    cruises.push_back(std::move(item));
  }
  summary["cruises"] = std::move(cruises);
  summary["free_flight_s"] = a.freeFlightSeconds;
  summary["circling_s"] = a.circlingSeconds;
  summary["circling_share"] = a.circlingShare;
  summary["average_climb_kt"] = a.averageClimbKnots;
  summary["average_climb_fpm"] = a.averageClimbFpm;
  summary["distance_nm"] = a.distanceNauticalMiles;
  summary["highest_altitude_ft"] = a.highestFeet;
  summary["airborne_s"] = a.airborneSeconds;
  json landing = a.landing ? LandingJson(*a.landing, r) : json(nullptr);
  Emptied landingGuard(landing);
  summary["landing"] = std::move(landing);
  json weather = json::array();
  Emptied weatherGuard(weather);
  for (const record::WeatherVariation& v : r.weather) {
    json item = WeatherJson(v);
    Emptied itemGuard(item);
    weather.push_back(std::move(item));
  }
  summary["weather"] = std::move(weather);
  summary["needle_values"] = r.needleValues;
  json notes = json::array();
  Emptied notesGuard(notes);
  for (const record::HostNote& n : r.notes) {
    json note = json::object();
    Emptied noteGuard(note);
    note["first_s"] = n.simSeconds;
    note["text"] = n.text;
    note["count"] = n.count;
    notes.push_back(std::move(note));
  }
  summary["host_notes"] = std::move(notes);
  json breaches = Strings(result.breaches);
  Emptied breachesGuard(breaches);
  summary["breaches"] = std::move(breaches);
  json unmet = Strings(result.unmet);
  Emptied unmetGuard(unmet);
  summary["not_shown"] = std::move(unmet);
  // Texts from files and plug-ins may hold any bytes: those that are no
  // UTF-8 are replaced rather than stopping the summary.
  out << summary.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace simhost::report
