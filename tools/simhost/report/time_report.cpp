/*
 * Prints a heading and a row for each set of figures, turning nanoseconds into µs.
 */
#include "tools/simhost/report/time_report.h"

namespace simhost::report {

void WriteTimeReport(const std::vector<host::TimeMeter::Figures>& figures, std::FILE* out) {
  // In UTF-8 µ takes two bytes and printf pads by bytes, so 11 here lines up with 10 below.
  std::fprintf(out, "%-22s %11s %11s %11s %12s %12s\n", "time per frame", "min µs", "mean µs", "max µs", "mean of 60Hz",
               "max of 60Hz");
  for (const host::TimeMeter::Figures& f : figures) {
    // A mean of 166,667 ns is 166.67 µs, or 1.0000% of the frame.
    const double mean = f.MeanNanoseconds() / 1000.0, max = double(f.maxNanoseconds) / 1000.0;
    std::fprintf(out, "  %-20s %10.2f %10.2f %10.2f %11.4f%% %11.4f%%  (%lld frames)\n", f.name.c_str(),
                 double(f.minNanoseconds) / 1000.0, mean, max, 100.0 * mean / kFrameBudgetMicroseconds,
                 100.0 * max / kFrameBudgetMicroseconds, static_cast<long long>(f.frames));
  }
}

}  // namespace simhost::report
