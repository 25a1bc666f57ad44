#include "tools/simhost/report/summary_json.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "tools/simhost/analysis/flight_analysis.h"

namespace simhost::report {
namespace {

using nlohmann::json;

template <class T>
json OrNull(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json SecondsOf(const std::optional<record::Moment>& moment) {
  return moment ? json(moment->simSeconds) : json(nullptr);
}

json ClimbJson(const analysis::Climb& c) {
  json thermal = nullptr;
  if (c.thermal) thermal = {{"x_arcsec", c.thermal->x}, {"y_arcsec", c.thermal->y}, {"distance_ft", c.thermal->distanceFeet}};
  return {{"start_s", c.startSeconds},
          {"end_s", c.endSeconds},
          {"duration_s", c.durationSeconds},
          {"entry_altitude_ft", c.entryFeet},
          {"exit_altitude_ft", c.exitFeet},
          {"gain_ft", c.gainFeet},
          {"average_climb_kt", c.averageClimbKnots},
          {"average_climb_fpm", c.averageClimbFpm},
          {"turn", analysis::TurnName(c.turn)},
          {"thermara_thermal", thermal}};
}

json CruiseJson(const analysis::Cruise& c) {
  return {{"start_s", c.startSeconds},
          {"end_s", c.endSeconds},
          {"distance_nm", c.distanceNauticalMiles},
          {"height_lost_ft", c.heightLostFeet},
          {"speed_kt", c.speedKnots},
          {"glide_ratio", OrNull(c.glideRatio)}};
}

json WeatherJson(const record::WeatherVariation& v) {
  const record::WeatherSample& w = v.weather;
  return {{"time_s", v.simSeconds},
          {"surface_temperature_f", w.surfaceTemperature},
          {"dew_point_f", w.dewPoint},
          {"wind_direction_deg", w.windDirection},
          {"wind_speed_kt", w.windSpeed},
          {"gust_speed_kt", w.gustSpeed},
          {"layer_base_ft", w.layerBase},
          {"layer_height_ft", w.layerHeight},
          {"changes_folded", v.folded}};
}

}  // namespace

void WriteSummaryJson(const flight::FlightResult& result, std::ostream& out) {
  const record::FlightRecord& r = result.record;
  const analysis::FlightAnalysis a = analysis::AnalyseFlight(r);
  json summary = {{"scenario", r.scenarioName},
                  {"flown_s", r.flownSeconds},
                  {"asked_s", result.durationSeconds},
                  {"frames", r.frames},
                  {"interrupted", result.interrupted},
                  {"complete", result.Complete()}};
  summary["tow"] = {{"start_s", SecondsOf(r.towStart)},
                    {"release_s", SecondsOf(r.release)},
                    {"duration_s", OrNull(a.towSeconds)},
                    {"release_altitude_ft", OrNull(a.releaseFeet)},
                    {"release_above_field_ft", OrNull(a.releaseAboveFieldFeet)}};
  summary["tow_aircraft"] = {{"touchdown_s", SecondsOf(r.tugTouchdown)}, {"removed_s", SecondsOf(r.tugStopped)}};
  summary["best_thermal_climb_ft"] = r.bestThermalClimbFeet;
  summary["thermals_used"] = r.thermalsUsed;
  json thermals = json::array();
  for (const analysis::Climb& c : a.climbs) thermals.push_back(ClimbJson(c));
  summary["thermals"] = thermals;
  json cruises = json::array();
  for (const analysis::Cruise& c : a.cruises) cruises.push_back(CruiseJson(c));
  summary["cruises"] = cruises;
  summary["free_flight_s"] = a.freeFlightSeconds;
  summary["circling_s"] = a.circlingSeconds;
  summary["circling_share"] = a.circlingShare;
  summary["average_climb_kt"] = a.averageClimbKnots;
  summary["average_climb_fpm"] = a.averageClimbFpm;
  summary["distance_nm"] = a.distanceNauticalMiles;
  summary["highest_altitude_ft"] = a.highestFeet;
  summary["airborne_s"] = a.airborneSeconds;
  json landing = nullptr;
  if (a.landing) {
    landing = {{"touchdown_s", a.landing->seconds},
               {"x_arcsec", a.landing->where.x},
               {"y_arcsec", a.landing->where.y},
               {"altitude_ft", a.landing->where.altitude},
               {"runway_distance_ft", a.landing->runwayDistanceFeet},
               {"at_rest_s", SecondsOf(r.userAtRest)},
               {"on_runway", r.landedAtField}};
  }
  summary["landing"] = landing;
  json weather = json::array();
  for (const record::WeatherVariation& v : r.weather) weather.push_back(WeatherJson(v));
  summary["weather"] = weather;
  summary["needle_values"] = r.needleValues;
  json notes = json::array();
  for (const record::HostNote& n : r.notes) notes.push_back({{"first_s", n.simSeconds}, {"text", n.text}, {"count", n.count}});
  summary["host_notes"] = notes;
  summary["breaches"] = result.breaches;
  summary["not_shown"] = result.unmet;
  // Texts from files and plug-ins may hold any bytes: those that are no
  // UTF-8 are replaced rather than stopping the summary.
  out << summary.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace simhost::report
