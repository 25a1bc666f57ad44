// The scenario reader on hostile documents of about 1 MB, each of a shape the
// TOML reader beneath it is slow on or would overflow its stack on. Every one
// must be refused by the reader's own bounds, with the file and the line; a
// document read, or refused for another reason, fails the program.
#include <benchmark/benchmark.h>

#include "benchmarks/checked_run.h"

#include <cstdio>
#include <functional>
#include <string>

#include "tools/simhost/scenario/scenario_file.h"

namespace {

constexpr std::size_t kBytes = 1 << 20;

// Calls piece with 0, 1, 2 and so on until the text holds at least kBytes, so the last piece may
// run past that size. The pieces must not stay empty, or the loop would not end.
std::string Fill(const std::function<std::string(int)>& piece) {
  std::string text;
  for (int i = 0; text.size() < kBytes; ++i) text += piece(i);
  return text;
}

// Parts(3, "q") is "q.q.q". With a one-letter name the result has 2 * parts - 1 characters, and a
// count below 1 still gives one name.
std::string Parts(int parts, const char* name = "a") {
  std::string key = name;
  for (int i = 1; i < parts; ++i) key += std::string(".") + name;
  return key;
}

// Nested(2) is "{a={a=1}}": each level adds one inline table and one name.
std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{a=";
  return text + "1" + std::string(levels, '}');
}

struct Shape {
  const char* name;
  std::string text;
  const char* refusal;  // what the message says after "file:line: "
};

// Several shapes go past more than one bound, and Refused compares the whole message, so each text
// must meet the bound named beside it first.
Shape Shapes(int which) {
  const std::string key = Parts(kBytes / 2);
  switch (which) {
    case 0:
      return {"dotted_key", key + " = 1\n", "a key or table header of more than 32 parts"};
    case 1:
      return {"table_header", "[" + key + "]\n", "a key or table header of more than 32 parts"};
    case 2:
      // Header i has i + 1 parts, so i = 32 gives the first with 33. By then there are 33 headers
      // and 561 names, both short of their own bounds.
      return {"rising_headers", Fill([](int i) { return "[[" + Parts(1 + i, "q") + "]]\n"; }),
              "a key or table header of more than 32 parts"};
    case 3:
      return {"brackets", "x = " + std::string(kBytes, '['), "keys, tables and arrays nested deeper than 32 levels"};
    case 4:
      return {"headers", Fill([](int) { return std::string("[[q]]\n"); }), "more than 1,000 table headers"};
    case 5:
      // 32 parts are still allowed, so the names add up instead: 156 headers hold 4,992 and the
      // 157th brings 5,024, well before 1,000 headers.
      return {"deep_headers", Fill([](int) { return "[[" + Parts(32, "q") + "]]\n"; }),
              "more than 5,000 names in keys and table headers"};
    case 6:
      return {"tables", Fill([](int i) { return "[t" + std::to_string(i) + "]\n"; }), "more than 1,000 table headers"};
    case 7:
      return {"keys", Fill([](int i) { return "k" + std::to_string(i) + " = 1\n"; }),
              "more than 5,000 names in keys and table headers"};
    case 8:
      return {"dotted_keys", Fill([](int i) { return Parts(31) + ".k" + std::to_string(i) + " = 1\n"; }),
              "more than 5,000 names in keys and table headers"};
    case 9:
      return {"long_key", std::string(kBytes, 'k') + " = 1\n", "a line longer than 65,536 characters"};
    case 10:
      return {"long_line", "x = \"" + std::string(kBytes, 'a') + "\"\n", "a line longer than 65,536 characters"};
    case 11:
      // Piece 0 opens the table with its first item and the later ones each add another. The 101st
      // comes within the first thousand characters, before the line itself is too long.
      return {"inline_table", Fill([](int i) { return i == 0 ? "x = { k0 = 1" : ", k" + std::to_string(i) + " = 1"; }),
              "an inline table of more than 100 items"};
    case 12:
      return {"array", "x = [" + Fill([](int) { return std::string("1, "); }) + "]\n",
              "an array of more than 1,000 items"};
    case 13:
      return {"deep_arrays", Fill([](int i) {
                return "x" + std::to_string(i) + " = " + std::string(31, '[') + std::string(31, ']') + "\n";
              }),
              "more than 10,000 arrays, inline tables and array items"};
    case 14:
      // Each line has 31 names, its own key and 30 nested ones: 161 lines hold 4,991 and the 162nd
      // passes 5,000.
      return {"deep_inline_tables", Fill([](int i) { return "x" + std::to_string(i) + " = " + Nested(30) + "\n"; }),
              "more than 5,000 names in keys and table headers"};
    case 15:
      return {"blank_lines", std::string(kBytes, '\n'), "a scenario longer than 256 KiB"};
    case 16:
      return {"comments", Fill([](int) { return "#" + std::string(62, 'c') + "\n"; }),
              "a scenario longer than 256 KiB"};
    default:
      return {"long_text", "x = \"\"\"" + Fill([](int) { return std::string(63, 'a') + "\n"; }) + "\"\"\"\n",
              "a scenario longer than 256 KiB"};
  }
}
// Cases 0 to 16 and the default. A new case needs this raised too, or main would not register it.
constexpr int kShapes = 18;

void Refused(benchmark::State& state, int which) {
  const Shape shape = Shapes(which);
  const std::filesystem::path file = "hostile.toml";
  for (auto _ : state) {
    // Stays empty when the text is read without an error, which then fails the check below.
    std::string message;
    try {
      simhost::scenario::ReadScenarioText(shape.text, file);
    } catch (const simhost::scenario::ScenarioError& e) {
      message = e.what();
    }
    // Searching from just past the file name's own colon finds the one after the line number: in
    // "hostile.toml:7: ..." the search starts at 13 and finds 14.
    const std::size_t line = message.find(':', file.string().size() + 1);
    const bool fromTheBound = message.starts_with(file.string() + ":") && line != std::string::npos &&
                              message.compare(line, std::string::npos, std::string(": ") + shape.refusal) == 0;
    if (!fromTheBound) {
      std::fprintf(stderr, "%s: expected \"%s\", got \"%.200s\"\n", shape.name, shape.refusal, message.c_str());
      state.SkipWithError("not refused by the reader's bound");
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 0; i < kShapes; ++i) {
    benchmark::RegisterBenchmark((std::string("refused/") + Shapes(i).name).c_str(), Refused, i)
        ->Unit(benchmark::kMillisecond);
  }
  return benchmarks::RunChecked(argc, argv);
}
