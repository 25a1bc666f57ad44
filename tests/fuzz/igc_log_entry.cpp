/*
 * Runs one input through reading, conversion to a flight and analysis, then checks that samples
 * are finite, times rise and climbs do not end early. An IgcError counts as a proper refusal if
 * its text is well formed.
 */
#include <cmath>
#include <string>

#include "tests/fuzz/entries.h"
#include "tools/simhost/igc/igc_file.h"
#include "tools/simhost/igc/logged_flight.h"

namespace fuzz_entry {

std::string IgcLog(std::string_view input) {
  try {
    simhost::igc::LoggedFlight flight = simhost::igc::FlightOfLog(simhost::igc::ReadIgc(input));
    const simhost::analysis::FlightAnalysis analysis = simhost::igc::AnalyseLoggedFlight(flight);
    const auto& samples = flight.record.samples;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto& u = samples[i].user;
      if (!std::isfinite(u.position.x) || !std::isfinite(u.position.y) || !std::isfinite(u.headingRadians) ||
          !std::isfinite(u.groundSpeedKnots) || !std::isfinite(u.verticalSpeedFpm)) {
        return "sample " + std::to_string(i) + " is not finite";
      }
      // Strictly later: two samples both at 12.0 s fail, and the negated comparison also catches a
      // NaN time.
      if (i > 0 && !(samples[i].simSeconds > samples[i - 1].simSeconds)) {
        return "sample " + std::to_string(i) + " is not after the one before";
      }
    }
    for (const auto& c : analysis.climbs) {
      if (!(c.startSeconds <= c.endSeconds)) return "a climb ends before it starts";
    }
  } catch (const simhost::igc::IgcError& e) {
    // Any other exception escapes, and the fuzzer counts it a crash.
    const std::string_view what = e.what();
    // A log with no fix has no line to blame, so that one text is matched whole.
    if (!what.starts_with("line ") && what != "no fix (B record) in it") {
      return std::string("a refusal that names no line: ") + e.what();
    }
  }
  return {};
}

}  // namespace fuzz_entry
