/*
 * Prints the whole summary of a flight to one stream, from the flight's result and its analysis.
 * WriteSummary goes from the flight as a whole to tow, thermals and landing, hands over to the
 * analysis and score tables, and closes with weather, host notes and what the session failed to
 * show. Most optional moments in the record choose between wordings, and each is tested before its
 * time is read. The last line gives the verdict of the result's Complete().
 */
#include "tools/simhost/report/summary.h"

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/flight/climb_watch.h"
#include "tools/simhost/report/analysis_table.h"
#include "tools/simhost/report/console_text.h"
#include "tools/simhost/report/score_table.h"

namespace simhost::report {
namespace {

// One line per variation: the time it was recorded at, then the weather of that moment.
void Weather(std::FILE* out, const record::WeatherVariation& v) {
  const record::WeatherSample& w = v.weather;
  std::fprintf(out, "    %7.1f s  surface %d, dew point %d, wind %d at %d gusting %d, layer %d ft high %d ft",
               v.simSeconds, w.surfaceTemperature, w.dewPoint, w.windDirection, w.windSpeed, w.gustSpeed, w.layerBase,
               w.layerHeight);
  // Changes that followed within the same second have no line of their own; their number is told
  // here, so a busy second does not look like a single change.
  if (v.folded > 0) std::fprintf(out, " (and %ld more changes within the second)", v.folded);
  std::fputc('\n', out);
}

}  // namespace

void WriteSummary(const flight::FlightResult& result, const analysis::FlightAnalysis& analysis, std::FILE* out) {
  const record::FlightRecord& r = result.record;
  std::fprintf(out, "summary of \"%s\"\n", ConsoleText(r.scenarioName).c_str());
  std::fprintf(out, "  flown: %.1f s in %ld frames\n", r.flownSeconds, r.frames);
  if (!result.settings.empty()) {
    std::fprintf(out, "  set:");
    // The separator is empty before the first setting and a comma after it, so two settings read
    // "set: a=1, b=2".
    const char* comma = "";
    for (const scenario::Setting& s : result.settings) {
      std::fprintf(out, "%s %s=%s", comma, ConsoleText(s.key).c_str(), ConsoleText(s.value).c_str());
      comma = ",";
    }
    std::fputc('\n', out);
  }
  if (result.interrupted)
    std::fprintf(out, "  interrupted: %.1f s of the %.1f s asked for\n", r.flownSeconds, result.durationSeconds);
  // Both moments are needed, as the time on tow is their difference: a start at 10 s and a release
  // at 310 s give "after 300 s on tow". Likewise 3000 ft over a field at 800 ft is told as 2200 ft
  // above it.
  if (r.release && r.towStart) {
    std::fprintf(out, "  tow: %s at %.0f ft, %.0f ft above the field, after %.0f s on tow\n",
                 r.ropeBroke ? "the rope broke" : "released", r.release->where.altitude,
                 r.release->where.altitude - r.fieldElevationFeet, r.release->simSeconds - r.towStart->simSeconds);
  } else if (r.towStart) {
    std::fprintf(out, "  tow: started at %.0f s, never released\n", r.towStart->simSeconds);
  } else {
    std::fprintf(out, "  tow: none\n");
  }
  if (r.tugTouchdown) {
    std::fprintf(out, "  tow aircraft: touched down at %.0f s", r.tugTouchdown->simSeconds);
    // The removal is told only as the end of a landing, so it hangs on the touchdown.
    if (r.tugStopped) std::fprintf(out, ", stopped and was removed at %.0f s", r.tugStopped->simSeconds);
    std::fprintf(out, "\n");
  } else {
    std::fprintf(out, "  tow aircraft: did not land\n");
  }
  std::fprintf(out, "  best climb in a thermal: %.0f ft, from where the glider entered it\n", r.bestThermalClimbFeet);
  // The limit is read from ClimbWatch, so the text follows when that constant changes.
  std::fprintf(out, "  thermals used: %d (a climb of %.0f ft or more in each)\n", r.thermalsUsed,
               flight::ClimbWatch::kUsedClimbFeet);
  std::fprintf(out, "  thermals formed: %ld, replaced: %ld (a slot taken anew once the glider was 5 nm away)\n",
               r.thermalsFormed, r.thermalsReplaced);
  // Without a touchdown the glider gets no line at all, unlike the tow aircraft.
  if (r.userTouchdown) {
    std::fprintf(out, "  glider: touched down at %.0f s", r.userTouchdown->simSeconds);
    // The long form needs the outlanding itself, for the field's name and the distance left. A
    // glider that landed out without one gets the shorter wording below.
    if (r.userAtRest && r.landedOut && r.outlanding) {
      std::fprintf(out, ", at rest at %.0f s in %s: landed out, %.1f nm from the finish", r.userAtRest->simSeconds,
                   ConsoleText(r.outlanding->fieldName).c_str(),
                   r.outlanding->finishFeet / record::kFeetPerNauticalMile);
    } else if (r.userAtRest) {
      std::fprintf(out, ", at rest at %.0f s %s", r.userAtRest->simSeconds,
                   r.landedOut       ? "in a field: landed out"
                   : r.landedAtField ? "on the runway"
                                     : "off the field");
    }
    std::fprintf(out, "\n");
  }
  WriteAnalysisTable(analysis, r, out);
  WriteScoreTable(analysis, out);
  std::fprintf(out, "  weather, as set and at each variation:\n");
  for (const record::WeatherVariation& v : r.weather) Weather(out, v);
  std::fprintf(out, "  %ld needle values received\n", r.needleValues);
  for (const record::HostNote& note : r.notes) {
    std::fprintf(out, "  host: %s", ConsoleText(note.text).c_str());
    // A note is printed once however often it came; a count of 1 goes unsaid.
    if (note.count > 1) std::fprintf(out, " (%ld times)", note.count);
    std::fputc('\n', out);
  }
  for (const std::string& breach : result.breaches) std::fprintf(out, "  breach: %s\n", breach.c_str());
  if (!result.waiting.empty()) std::fprintf(out, "  %s\n", result.waiting.c_str());
  for (const std::string& miss : result.unmet) std::fprintf(out, "  not shown: %s\n", miss.c_str());
  // Neither text holds a percent sign, which lets them serve as the format itself. Keep it so if
  // the wording changes.
  std::fprintf(out, result.Complete() ? "session complete\n" : "session incomplete\n");
}

}  // namespace simhost::report
