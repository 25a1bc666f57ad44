/*
 * Runs the selected benchmarks through a display reporter that also collects errors, then turns
 * these into an exit status. Passing the library a reporter object bypasses its own choice of
 * format, so the flags are scanned here to pick the JSON or console base.
 */
#include "benchmarks/checked_run.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace benchmarks {
namespace {

// The display the library would choose, noting every run that errored.
template <class Display>
class Checked final : public Display {
 public:
  using Display::Display;
  void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) failed.push_back(run.benchmark_name() + ": " + run.error_message);
    }
    Display::ReportRuns(runs);
  }
  // Adds up over all ReportRuns calls, as the library reports in batches; read once the run is
  // over.
  std::vector<std::string> failed;
};

template <class Display>
int RunWith(Checked<Display>& display) {
  benchmark::RunSpecifiedBenchmarks(&display);
  benchmark::Shutdown();
  for (const std::string& line : display.failed) std::fprintf(stderr, "benchmark failed: %s\n", line.c_str());
  return display.failed.empty() ? 0 : 1;
}

}  // namespace

int RunChecked(int argc, char** argv) {
  // Read before the library consumes its options.
  bool json = false;
  bool tabular = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    json = json || arg == "--benchmark_format=json";
    tabular = tabular || arg == "--benchmark_counters_tabular=true" || arg == "--benchmark_counters_tabular";
  }
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the options it knows, so a leftover argument ends here before any
  // benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (json) {
    Checked<benchmark::JSONReporter> display;
    return RunWith(display);
  }
  int options = benchmark::ConsoleReporter::OO_None;
  // Colour only on a terminal, so piped output stays free of escape codes.
  if (isatty(STDOUT_FILENO) != 0) options |= benchmark::ConsoleReporter::OO_Color;
  if (tabular) options |= benchmark::ConsoleReporter::OO_Tabular;
  // The flags were combined as an int, which does not convert back to the enum implicitly.
  Checked<benchmark::ConsoleReporter> display(static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
  return RunWith(display);
}

}  // namespace benchmarks
