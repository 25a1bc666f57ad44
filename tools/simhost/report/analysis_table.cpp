/*
 * Prints the flight's totals, then a table of climbs and a table of glides, each left out when it
 * has no entries. The figures come from the analysis; the record supplies only the field's name
 * and position, against which places are worded.
 */
#include "tools/simhost/report/analysis_table.h"

#include <array>
#include <string>

#include "tools/simhost/flight/thermal_text.h"
#include "tools/simhost/report/console_text.h"

namespace simhost::report {

void WriteAnalysisTable(const analysis::FlightAnalysis& a, const record::FlightRecord& record, std::FILE* out) {
  const std::string fieldName = ConsoleText(record.fieldName);
  flight::Landmark field;
  field.where = {record.fieldPoint.x, record.fieldPoint.y, record.fieldPoint.altitude};
  // The landmark holds a bare pointer into fieldName, so that string must live as long as places
  // are worded. With no name recorded, the landmark keeps its default.
  if (!record.fieldName.empty()) field.name = fieldName.c_str();
  std::array<char, 128> place;
  // Every call passes the same buffer, so a result should be printed before the next call and no
  // single print should ask for two places.
  const auto at = [&](double x, double y) { return flight::PlaceText({x, y, 0.0}, field, place); };
  std::fprintf(out, "  flight analysis, from the recorded track:\n");
  std::fprintf(out, "    airborne %.0f s, %.1f nm flown, highest %.0f ft\n", a.airborneSeconds, a.distanceNauticalMiles,
               a.highestFeet);
  // The share is a fraction, so 0.25 is printed as 25%.
  std::fprintf(out,
               "    circling %.0f s of %.0f s free flight (%.0f%%), average climb %.1f kt (%.0f fpm) where it gained\n",
               a.circlingSeconds, a.freeFlightSeconds, a.circlingShare * 100.0, a.averageClimbKnots, a.averageClimbFpm);
  if (a.landing) {
    std::fprintf(out, "    landed at %.0f s, %s, %.0f ft from the runway\n", a.landing->seconds,
                 at(a.landing->where.x, a.landing->where.y), a.landing->runwayDistanceFeet);
  }
  if (!a.climbs.empty()) {
    std::fprintf(out, "    %-3s %7s %7s %6s %8s %7s %7s %5s %5s  %-5s %s\n", "#", "start s", "end s", "time s",
                 "entry ft", "exit ft", "gain ft", "kt", "fpm", "turn", "thermara thermal");
    int n = 0;
    for (const analysis::Climb& c : a.climbs) {
      // The row is left without its newline because the last column depends on whether a thermal
      // was matched; both branches below end the line.
      std::fprintf(out, "    %-3d %7.0f %7.0f %6.0f %8.0f %7.0f %7.0f %5.1f %5.0f  %-5s", ++n, c.startSeconds,
                   c.endSeconds, c.durationSeconds, c.entryFeet, c.exitFeet, c.gainFeet, c.averageClimbKnots,
                   c.averageClimbFpm, analysis::TurnName(c.turn));
      if (c.thermal) {
        std::fprintf(out, " %s, %.0f ft from its centre\n", at(c.thermal->x, c.thermal->y), c.thermal->distanceFeet);
      } else {
        std::fprintf(out, " none\n");
      }
    }
  }
  if (!a.cruises.empty()) {
    std::fprintf(out, "    %-5s %7s %7s %6s %5s %7s %5s  %s\n", "glide", "start s", "end s", "time s", "nm", "lost ft",
                 "kt", "ratio");
    int n = 0;
    for (const analysis::Cruise& c : a.cruises) {
      // The duration is worked out here from the two times: a glide from 100 s to 160 s shows 60.
      std::fprintf(out, "    %-5d %7.0f %7.0f %6.0f %5.1f %7.0f %5.0f", ++n, c.startSeconds, c.endSeconds,
                   c.endSeconds - c.startSeconds, c.distanceNauticalMiles, c.heightLostFeet, c.speedKnots);
      // The ratio is optional, and a glide without one gets words in place of a number.
      if (c.glideRatio) {
        std::fprintf(out, "  %.1f\n", *c.glideRatio);
      } else {
        std::fprintf(out, "  none, no height lost\n");
      }
    }
  }
}

}  // namespace simhost::report
