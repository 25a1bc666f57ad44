/*
 * Prints the task's figures with a table of its legs, then the contest distances. WriteScoreTable
 * decides which parts appear; the helpers above it print one part or one column each. Nothing is
 * calculated here: the figures come ready from the analysis, and a missing optional one becomes a
 * dash or a line saying so.
 */
#include "tools/simhost/report/score_table.h"

#include <string>

#include "tools/simhost/report/console_text.h"

namespace simhost::report {
namespace {

// Both branches write eight characters, so a leg with no time keeps the columns after it in place.
void Seconds(std::FILE* out, const std::optional<double>& s) {
  if (s) {
    std::fprintf(out, " %7.0f", *s);
  } else {
    std::fprintf(out, " %7s", "-");
  }
}

void Task(const analysis::TaskAnalysis& t, std::FILE* out) {
  std::fprintf(out, "  task, scored from the track: %.1f km between the points' centres\n", t.distanceKm);
  if (!t.startSeconds) {
    std::fprintf(out, "    not started\n");
  } else if (t.finished && t.speedKmh) {
    std::fprintf(out, "    started at %.0f s, finished at %.0f s: %.1f km/h\n", *t.startSeconds, *t.finishSeconds,
                 *t.speedKmh);
  } else {
    std::fprintf(out, "    started at %.0f s, not finished: %.1f km flown of the task\n", *t.startSeconds, t.flownKm);
  }
  // The widths repeat those of the rows below; change them together. A longer way than 32
  // characters is not cut, it pushes its row to the right.
  std::fprintf(out, "    %-3s %-32s %6s %7s %7s %6s %6s %5s %5s\n", "leg", "from - to", "km", "start s", "end s",
               "km/h", "climbs", "kt", "fpm");
  int n = 0;
  for (const analysis::TaskLeg& leg : t.legs) {
    const std::string way = ConsoleText(leg.from) + " - " + ConsoleText(leg.to);
    std::fprintf(out, "    %-3d %-32s %6.1f", ++n, way.c_str(), leg.distanceKm);
    Seconds(out, leg.startSeconds);
    Seconds(out, leg.endSeconds);
    if (leg.speedKmh) {
      std::fprintf(out, " %6.1f", *leg.speedKmh);
    } else {
      std::fprintf(out, " %6s", "-");
    }
    std::fprintf(out, " %6d %5.1f %5.0f\n", leg.climbs, leg.averageClimbKnots, leg.averageClimbFpm);
  }
}

void Triangle(const char* what, const std::optional<analysis::ContestTriangle>& t, std::FILE* out) {
  if (t) {
    std::fprintf(out, "    %s: %.1f km, a perimeter of %.1f km less a gap of %.1f km", what, t->distanceKm,
                 t->perimeterKm, t->gapKm);
    // The bound is there only when the search ended early; without it the distance stands alone.
    if (t->atMostKm) std::fprintf(out, " (the search stopped: none longer than %.1f km)", *t->atMostKm);
    std::fprintf(out, "\n");
  } else {
    std::fprintf(out, "    %s: none closed\n", what);
  }
}

}  // namespace

void WriteScoreTable(const analysis::FlightAnalysis& a, std::FILE* out) {
  if (a.task) Task(*a.task, out);
  // Comes after the task, so a flight with a task but no contest analysis still gets its task
  // lines.
  if (!a.contest) return;
  std::fprintf(out, "  contest distances, from the track on the FAI sphere:\n");
  if (a.contest->freeDistance)
    std::fprintf(out, "    free distance via up to three turnpoints: %.1f km\n", a.contest->freeDistance->distanceKm);
  Triangle("flat triangle", a.contest->flatTriangle, out);
  Triangle("FAI triangle", a.contest->faiTriangle, out);
}

}  // namespace simhost::report
