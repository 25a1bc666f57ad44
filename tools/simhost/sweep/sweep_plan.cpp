/*
 * Turns setting texts and a seed count into a numbered grid of runs, and gives each run its paths
 * and command line. ParseAxis makes the axes and MakePlan expands them into runs; WritePlan stores
 * only what the grid is made from, and ReadPlan passes that through MakePlan again. The runs'
 * order and names therefore have to come out the same both times, as the folders, logs and status
 * files of earlier runs are found by name alone.
 */
#include "tools/simhost/sweep/sweep_plan.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <set>

#include "host/files/input_file.h"
#include "tools/simhost/sweep/json_text.h"

namespace simhost::sweep {
namespace {

// Wide enough for every run, so the folders sort as the runs do.
std::string RunName(std::size_t index, std::size_t count) {
  // With 1000 runs the last index is 999 and run 7 is "007"; with 1001 it is 1000 and run 7 is
  // "0007". The count must be at least 1, or count - 1 wraps; MakePlan's check of the seeds sees
  // to that.
  std::string digits = std::to_string(index);
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count - 1).size());
  return std::string(width - std::min(width, digits.size()), '0') + digits;
}

// The shortest text that reads back as the same number.
std::string NumberText(double value) {
  char text[64];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

void CheckPlain(const char* what, const std::string& text) {
  // Without the cast, a signed char would make the bytes of UTF-8 text from 0x80 up negative, and
  // they would count as control characters.
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    throw SweepError(std::string(what) + " with a control character");
}

}  // namespace

Axis ParseAxis(const std::string& text) {
  // Only the first '=' splits, so a value may hold one itself.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0) {
    throw SweepError("--set " + text + ": give a key, '=' and its values, as thermara.lift=0.1,0.2");
  }
  Axis axis{text.substr(0, equals), {}};
  const std::string values = text.substr(equals + 1);
  // For "0.1,0.2" the comma at 3 ends the first value and the second starts at 4, running to the
  // end. A trailing comma leaves start at the text's end, where substr gives an empty value, which
  // is refused as "key=" is.
  for (std::size_t start = 0;;) {
    const std::size_t comma = values.find(',', start);
    std::string value = values.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (value.empty()) throw SweepError("--set " + text + ": an empty value");
    axis.values.push_back(std::move(value));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return axis;
}

Plan MakePlan(Plan plan) {
  std::set<std::string> keys;
  for (const Axis& axis : plan.axes) {
    if (!keys.insert(axis.key).second) throw SweepError("--set " + axis.key + ": given twice");
  }
  if (plan.seeds < 1 || plan.seeds > kMostSeeds)
    throw SweepError("seeds must be 1 to " + std::to_string(kMostSeeds) + ", not " + std::to_string(plan.seeds));
  // Checked as it grows, so that it can never wrap.
  std::uint64_t count = static_cast<std::uint64_t>(plan.seeds);
  for (const Axis& axis : plan.axes) {
    count *= std::max<std::uint64_t>(axis.values.size(), 1);
    // Before each multiplication the count is at most kMostRuns, so a 64-bit product could wrap
    // only for an axis of more than 10^14 values.
    if (count > kMostRuns) throw SweepError("more than " + std::to_string(kMostRuns) + " runs in the grid");
  }
  plan.runs.clear();
  plan.runs.reserve(count);
  // Counting through the grid with the last axis and the seed turning fastest.
  std::vector<std::size_t> at(plan.axes.size(), 0);
  for (std::size_t i = 0; i < count; ++i) {
    // The index is read as a number whose digits have the seeds and the axes' sizes as bases,
    // lowest digit first. With axes of 2 and 3 values and 2 seeds, run 7 gets seed 1, leaving 3;
    // the second axis takes 3 % 3 = 0, leaving 1; the first takes its value 1.
    std::size_t rest = i;
    Run run;
    run.seed = static_cast<int>(rest % static_cast<std::size_t>(plan.seeds));
    rest /= static_cast<std::size_t>(plan.seeds);
    for (std::size_t a = plan.axes.size(); a-- > 0;) {
      at[a] = rest % plan.axes[a].values.size();
      rest /= plan.axes[a].values.size();
    }
    // The digits came out last axis first; this second pass lists the settings in the axes' order.
    for (std::size_t a = 0; a < plan.axes.size(); ++a) {
      run.settings.emplace_back(plan.axes[a].key, plan.axes[a].values[at[a]]);
    }
    run.name = RunName(i, count);
    run.calendarSeconds = plan.baseCalendarSeconds + run.seed;
    plan.runs.push_back(std::move(run));
  }
  return plan;
}

std::filesystem::path RunFolder(const Plan& plan, const Run& run) { return plan.folder / kRunsFolder / run.name; }
// Beside the run's folder, so that the log can be opened before the run starts, with only the runs
// folder there.
std::filesystem::path RunLog(const Plan& plan, const Run& run) {
  return plan.folder / kRunsFolder / (run.name + ".log");
}
std::filesystem::path RunStatus(const Plan& plan, const Run& run) {
  return plan.folder / kRunsFolder / (run.name + ".status");
}

std::vector<std::string> RunArguments(const Plan& plan, const Run& run) {
  std::vector<std::string> arguments{plan.program.string(), "run", plan.scenario.string()};
  for (const auto& [key, value] : run.settings) {
    arguments.push_back("--set");
    arguments.push_back(key + "=" + value);
  }
  arguments.insert(arguments.end(), {"-c", std::to_string(run.calendarSeconds)});
  // A negative duration means none was given, and the run gets no -d.
  if (plan.durationSeconds >= 0.0) arguments.insert(arguments.end(), {"-d", NumberText(plan.durationSeconds)});
  arguments.insert(arguments.end(), {"-q", "-o", RunFolder(plan, run).string()});
  return arguments;
}

// Values are written as texts, so "0.10" comes back as typed. The folder is left out: ReadPlan
// takes it from where the file lies.
void WritePlan(const Plan& plan, std::ostream& out) {
  out << "{\n  \"calendar_time\": " << plan.baseCalendarSeconds
      << ",\n  \"duration_s\": " << (plan.durationSeconds >= 0.0 ? NumberText(plan.durationSeconds) : "null")
      << ",\n  \"program\": " << JsonQuoted(plan.program.string())
      << ",\n  \"scenario\": " << JsonQuoted(plan.scenario.string()) << ",\n  \"seeds\": " << plan.seeds
      << ",\n  \"settings\": [";
  for (std::size_t a = 0; a < plan.axes.size(); ++a) {
    out << (a == 0 ? "\n" : ",\n") << "    {\n      \"key\": " << JsonQuoted(plan.axes[a].key)
        << ",\n      \"values\": [";
    for (std::size_t v = 0; v < plan.axes[a].values.size(); ++v)
      out << (v == 0 ? "\n" : ",\n") << "        " << JsonQuoted(plan.axes[a].values[v]);
    out << "\n      ]\n    }";
  }
  out << (plan.axes.empty() ? "]" : "\n  ]") << "\n}\n";
}

namespace {

// The answer points into the given object, so the parsed tree must outlive it.
const JsonNode& Member(const JsonNode& object, const char* key, JsonNode::Kind kind, const char* what) {
  const JsonNode* found = object.kind == JsonNode::Kind::kObject ? object.Find(key) : nullptr;
  if (found == nullptr) throw SweepError(std::string("no \"") + key + "\"");
  if (found->kind != kind) throw SweepError(std::string("\"") + key + "\": expected " + what);
  return *found;
}

std::string TextOf(const JsonNode& object, const char* key) {
  return Member(object, key, JsonNode::Kind::kString, "a text").text;
}

std::int64_t WholeOf(const JsonNode& object, const char* key) {
  return Member(object, key, JsonNode::Kind::kInteger, "a whole number").integer;
}

}  // namespace

Plan ReadPlan(const std::filesystem::path& file) {
  const host::files::InputFile read = host::files::ReadInputFile(file);
  if (!read.text) {
    throw SweepError(file.string() + ": " + (read.problem == "does not exist" ? "cannot be read" : read.problem) +
                     "; is this a sweep's folder?");
  }
  // Whatever SweepError is thrown in here, MakePlan's too, gets the file's name put before it
  // below.
  try {
    // A plan nests four deep: its object, the settings, each one, its values.
    std::string problem;
    const std::optional<JsonNode> j = ReadJson(*read.text, 4, problem);
    if (!j) throw SweepError(problem);
    Plan plan;
    plan.program = TextOf(*j, "program");
    plan.scenario = TextOf(*j, "scenario");
    plan.folder = std::filesystem::absolute(file.parent_path());
    const std::int64_t seeds = WholeOf(*j, "seeds");
    // Checked before narrowing to int: 4294967297 would become 1 and pass MakePlan's own check.
    if (seeds < 1 || seeds > kMostSeeds)
      throw SweepError("seeds must be 1 to " + std::to_string(kMostSeeds) + ", not " + std::to_string(seeds));
    plan.seeds = static_cast<int>(seeds);
    plan.baseCalendarSeconds = WholeOf(*j, "calendar_time");
    // The lookups above have already refused anything but an object, so Find can be called
    // directly.
    const JsonNode* duration = j->Find("duration_s");
    if (duration == nullptr || (duration->kind != JsonNode::Kind::kNull && duration->kind != JsonNode::Kind::kInteger &&
                                duration->kind != JsonNode::Kind::kFloat))
      throw SweepError("\"duration_s\": expected a number or null");
    plan.durationSeconds = duration->kind == JsonNode::Kind::kNull ? -1.0 : duration->number;
    for (const JsonNode& axis : Member(*j, "settings", JsonNode::Kind::kArray, "a list").items) {
      Axis given{TextOf(axis, "key"), {}};
      for (const JsonNode& value : Member(axis, "values", JsonNode::Kind::kArray, "a list").items) {
        if (value.kind != JsonNode::Kind::kString) throw SweepError("\"values\": expected texts");
        given.values.push_back(value.text);
      }
      // MakePlan divides by the number of values, so an axis needs at least one.
      if (given.values.empty()) throw SweepError("a setting without values");
      // They become the table's columns and cells, and lines on the terminal.
      for (const std::string& value : given.values) CheckPlain("a value", value);
      CheckPlain("a key", given.key);
      plan.axes.push_back(std::move(given));
    }
    return MakePlan(std::move(plan));
  } catch (const SweepError& e) {
    throw SweepError(file.string() + ": not a sweep's plan: " + e.what());
  }
}

}  // namespace simhost::sweep
