#include "tools/simhost/sweep/sweep.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <system_error>

#include "host/files/input_file.h"
#include "tools/simhost/layout/shipped_files.h"
#include "tools/simhost/output/file_kind.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/output/output_folder.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/sweep/jobs_file.h"
#include "tools/simhost/sweep/progress.h"
#include "tools/simhost/sweep/run_processes.h"
#include "tools/simhost/sweep/setting_check.h"
#include "tools/simhost/sweep/sweep_plan.h"
#include "tools/simhost/sweep/sweep_plot.h"
#include "tools/simhost/sweep/sweep_table.h"

namespace simhost::sweep {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCsv = "sweep.csv";
constexpr const char* kJson = "sweep.json";
constexpr const char* kCalendarKey = "flight.calendar_time";

// sweep.svg for the usual figure, so that plotting another one from the same
// runs keeps it.
std::string PlotName(const std::string& figure) {
  return figure == kDefaultPlot ? "sweep.svg" : "plot-" + figure + ".svg";
}

// The figure becomes part of the plot's file name, so the characters are held to a small set
// without slashes or blanks. An empty name is refused too.
void CheckFigureName(const std::string& figure) {
  const bool plain = !figure.empty() && std::all_of(figure.begin(), figure.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
  });
  if (!plain) throw SweepError("--plot " + figure + ": a figure's key in summary.json, as average_climb_fpm");
}

// Lists the keys for which HasNumber finds a number, to be offered when the figure asked for has
// none.
std::string NumericFigures(const Table& table) {
  std::string list;
  for (const std::string& key : table.figureKeys) {
    if (HasNumber(table, key)) list += (list.empty() ? "" : ", ") + key;
  }
  return list;
}

std::string Describe(const Run& run) {
  std::string text;
  for (const auto& [key, value] : run.settings) text += key + "=" + value + ", ";
  return text + "seed " + std::to_string(run.seed);
}

// The tables and the plot from whatever the runs left; answers the exit status.
int Gather(const Plan& plan, const std::string& figure, bool quiet) {
  const Table table = Collect(plan);
  output::WriteOutputFile(plan.folder / kCsv, [&](std::ostream& s) { WriteCsv(plan, table, s); });
  output::WriteOutputFile(plan.folder / kJson, [&](std::ostream& s) { WriteJson(plan, table, s); });
  // A run that exits 1 flew but did not show all its scenario expects, which
  // a short flight or a weak setting may well mean; anything else failed.
  std::size_t incomplete = 0, failed = 0;
  for (const Row& row : table.rows) {
    const std::string run = "run " + row.run->name + " (" + Describe(*row.run) + ")";
    if (!row.refused.empty()) std::fprintf(stderr, "%s: %s; left out of the table\n", run.c_str(), row.refused.c_str());
    if (row.status == 0) continue;
    ++(row.status == 1 ? incomplete : failed);
    // A log is named only where there is one to read.
    const std::string log = row.logged ? "; see " + RunLog(plan, *row.run).string() : "";
    std::fprintf(stderr, "%s: %s%s\n", run.c_str(), HowItEnded(row).c_str(), log.c_str());
  }
  if (!HasNumber(table, figure)) {
    const std::string known = NumericFigures(table);
    std::fprintf(stderr, "simhost: --plot %s: no run has that figure%s%s\n", figure.c_str(),
                 known.empty() ? "" : "; they have ", known.c_str());
    return 2;
  }
  const std::string plot = PlotName(figure);
  output::WriteOutputFile(plan.folder / plot, [&](std::ostream& s) { WriteSweepPlot(plan, table, figure, s); });
  if (!quiet) {
    std::printf("%zu runs: %zu complete, %zu short of what the scenario expects, %zu failed; %s, %s and %s in %s\n",
                table.rows.size(), table.rows.size() - incomplete - failed, incomplete, failed, kCsv, kJson,
                plot.c_str(), plan.folder.string().c_str());
  }
  return table.AllSucceeded() ? 0 : 1;
}

// Answers the signal that stopped the runs, or 0.
int FlyAll(const Plan& plan, int jobs, bool quiet) {
  // Built in the order of `plan.runs`, so the index RunJobs hands back finds the run in the plan
  // as well.
  std::vector<Job> list;
  list.reserve(plan.runs.size());
  for (const Run& run : plan.runs) list.push_back({RunArguments(plan, run), RunLog(plan, run)});
  const ProgressStyle style = quiet               ? ProgressStyle::kNone
                              : ErrorIsTerminal() ? ProgressStyle::kBar
                                                  : ProgressStyle::kLines;
  if (!quiet) {
    std::printf("flying %zu runs, %d at a time, into %s\n", plan.runs.size(), jobs, plan.folder.string().c_str());
    // Flushed so that this line comes out before the progress drawn on standard error.
    std::fflush(stdout);
  }
  // Made just before the jobs start, since its clock runs from construction.
  Progress progress(stderr, style, plan.runs.size());
  // Gives RunJobs a tick just for the bar; with lines or no progress the function is empty and
  // nothing is redrawn between runs.
  const int stopped = RunJobs(
      list, jobs,
      [&](std::size_t index, int status) {
        const Run& run = plan.runs[index];
        // Holds the same single number that a jobs file's echo writes. A job that could not be
        // started gets one too, with 127.
        output::WriteOutputFile(RunStatus(plan, run), [&](std::ostream& s) { s << status << '\n'; });
        progress.Done(run.name, status);
      },
      progress.IsBar() ? std::function<void()>([&] { progress.Redraw(); }) : std::function<void()>());
  progress.Finish();
  return stopped;
}

// The jobs file replaces only a jobs file simhost wrote: a file that is not
// there, or a regular one (not a link) whose first line is one of its run
// lines. A device, a FIFO, a folder, a link, the scenario itself: refused
// before anything is written.
void CheckJobsFileTarget(const fs::path& file, const fs::path& scenario) {
  const std::string named = "--jobs-file " + file.string() + ": ";
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file, error);
  if (status.type() == fs::file_type::not_found) return;
  if (error) throw SweepError(named + error.message());
  if (fs::equivalent(file, scenario, error)) throw SweepError(named + "is the scenario this sweep reads");
  const char* what = output::NotAPlainFile(status);
  if (what != nullptr) {
    throw SweepError(named + what + "; simhost writes a jobs file only over one it wrote ('-' for standard output)");
  }
  const host::files::InputFile read = host::files::ReadInputFile(file, 1 << 20);
  if (!read.text) throw SweepError(named + read.problem);
  if (!IsJobsFile(read.text->substr(0, read.text->find('\n')))) {
    throw SweepError(named + "is not a jobs file simhost wrote; move it away or choose another name");
  }
}

}  // namespace

int Sweep(const SweepOptions& options, const char* argv0) {
  CheckFigureName(options.plot);
  if (!options.collect.empty()) {
    const Plan plan = ReadPlan(fs::path(options.collect) / kPlanFile);
    const std::unique_ptr<output::FolderLock> lock =
        output::LockFolder(plan.folder, {kCsv, kJson, PlotName(options.plot)});
    return Gather(plan, options.plot, options.quiet);
  }

  if (options.jobsFile.empty() && !CanRunJobs()) {
    throw SweepError("this build flies no sweep itself: write the runs with --jobs-file, fly them, then --collect");
  }
  Plan plan;
  plan.program = ThisProgram(argv0);
  plan.scenario = fs::absolute(options.scenario.empty() ? layout::ShippedFilesOfThisProgram().defaultScenario
                                                        : fs::path(options.scenario));
  const scenario::Scenario scenario = scenario::ReadScenario(plan.scenario);
  for (const std::string& text : options.settings) {
    Axis axis = ParseAxis(text);
    // Each run's calendar time is the seed's, given as an option, which wins over a setting.
    if (axis.key == kCalendarKey) {
      throw SweepError("--set " + text + ": the seeds set each run's calendar time; give the scenario's " +
                       kCalendarKey + " and --seeds");
    }
    for (const std::string& value : axis.values) CheckSetting(axis.key, value);
    plan.axes.push_back(std::move(axis));
  }
  plan.seeds = options.seeds;
  // Without a calendar time of its own the scenario flies today's; the plan
  // keeps the one chosen, so the runs can be flown again alike.
  plan.baseCalendarSeconds = scenario.calendarSeconds.value_or(static_cast<std::int64_t>(std::time(nullptr)));
  plan.durationSeconds = options.durationSeconds;
  plan.folder = fs::absolute(options.output);
  plan = MakePlan(std::move(plan));
  const bool jobsOut = options.jobsFile == "-";
  if (!options.jobsFile.empty() && !jobsOut) CheckJobsFileTarget(options.jobsFile, plan.scenario);

  // Nothing is written before the folder is known to be safe to write in.
  const output::OutputFolder out(plan.folder, scenario.hostFolder,
                                 {kRunsFolder, kPlanFile, kCsv, kJson, PlotName(options.plot)});
  out.FreshFolder(kRunsFolder);
  output::WriteOutputFile(out / kPlanFile, [&](std::ostream& s) { WritePlan(plan, s); });

  if (!options.jobsFile.empty()) {
    if (jobsOut) {
      WriteJobsFile(plan, std::cout);
      std::cout.flush();
      if (!std::cout) throw output::OutputError("standard output: the jobs could not be written");
    } else {
      output::WriteOutputFile(options.jobsFile, [&](std::ostream& s) { WriteJobsFile(plan, s); });
    }
    if (!options.quiet && jobsOut) {
      // Beside the jobs, not among them.
      std::fprintf(stderr,
                   "%zu runs written to standard output for GNU parallel (... --jobs-file - | parallel); "
                   "then: simhost sweep --collect %s\n",
                   plan.runs.size(), plan.folder.string().c_str());
    } else if (!options.quiet) {
      std::printf("%zu runs in %s; fly them with GNU parallel (parallel < %s), then: simhost sweep --collect %s\n",
                  plan.runs.size(), options.jobsFile.c_str(), options.jobsFile.c_str(), plan.folder.string().c_str());
    }
    return 0;
  }
  int jobs = options.jobs > 0 ? options.jobs : UsableCores();
  jobs = std::min(jobs, static_cast<int>(plan.runs.size()));
  const int stopped = FlyAll(plan, jobs, options.quiet);
  // What was flown before a Ctrl-C is gathered still.
  const int status = Gather(plan, options.plot, options.quiet);
  return stopped != 0 ? 128 + stopped : status;
}

}  // namespace simhost::sweep
