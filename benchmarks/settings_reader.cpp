// The weather settings reader on documents of about 1 MB, against pugixml
// parsing the same bytes: a flat one (many leaves in one container), a deep
// one (blocks nested to the reader's depth bound, repeated), containers
// nested around a body of '>', two that stop it early, and one full of the
// characters a closing tag begins with; and the hostile set that
// reader_documents.py writes from a seed (see there), each read from its
// file.
#include <benchmark/benchmark.h>

#include "benchmarks/checked_run.h"

#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "nimbra/markup_parser.h"
#include "nimbra/settings_document.h"
#include "nimbra/weather_settings.h"

namespace {

constexpr std::size_t kBytes = 1 << 20;

const char kWeather[] =
    "<WEATHER><VISIBILITY>45</VISIBILITY><ALTIMETER>29.92</ALTIMETER><SURFACE_TEMP>75</SURFACE_TEMP>"
    "<DEW_POINT_TEMP>41</DEW_POINT_TEMP><LAYER_ACTIVE>1</LAYER_ACTIVE><LAYER_TYPE>4</LAYER_TYPE>"
    "<LAYER_ALT>7500</LAYER_ALT><LAYER_HEIGHT>2000</LAYER_HEIGHT><WIND_FLUCTUATES>1</WIND_FLUCTUATES></WEATHER>";

// The shipped keys first, then distinct leaves until the size is reached.
std::string Flat() {
  std::string d = "<PARAMS><TIME_HOUR>13</TIME_HOUR><METEO_TIMER_SEC>600</METEO_TIMER_SEC>";
  d += kWeather;
  for (int i = 0; d.size() < kBytes; ++i) {
    const std::string name = "KEY_" + std::to_string(i);
    d += "<" + name + ">" + std::to_string(i % 997) + ".25</" + name + ">";
  }
  return d + "</PARAMS>";
}

// Inside PARAMS, blocks of containers as deep as the reader reads, a leaf at
// the bottom of each, repeated until the size is reached.
std::string Deep() {
  std::string block;
  const int depth = nimbra::MarkupParser::kMaxLevels - 2;  // the document's level and PARAMS's
  for (int i = 0; i < depth; ++i) block += "<N" + std::to_string(i) + ">";
  block += "<V>1</V>";
  for (int i = depth - 1; i >= 0; --i) block += "</N" + std::to_string(i) + ">";
  std::string d = "<PARAMS><TIME_HOUR>13</TIME_HOUR>";
  d += kWeather;
  while (d.size() < kBytes) d += block;
  return d + "</PARAMS>";
}

// Containers nested to the depth bound around one body of '>' only. Every
// level's closing tag lies past the body: read level by level, the body would
// be read again for each; the closing-tag index reads it once.
std::string NestedBrackets() {
  const int depth = nimbra::MarkupParser::kMaxLevels - 1;
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    const std::string name = "N" + std::to_string(i);
    open += "<" + name + ">";
    close = "</" + name + ">" + close;
  }
  std::string d = open + "<x>";
  d.append(kBytes - d.size() - close.size() - 4, '>');
  return d + "</x>" + close;
}

// Start tags that are never closed: the first one's closing tag is looked
// for to the end of the text, and its level ends there.
std::string UnclosedStartTags() {
  std::string d = "<PARAMS>";
  for (int i = 0; d.size() < kBytes; ++i) d += "<K" + std::to_string(i % 10) + ">";
  return d + "</PARAMS>";
}

// Opening brackets with no end to any tag: the level ends at the first.
std::string UnclosedBrackets() {
  std::string d = "<PARAMS>";
  while (d.size() < kBytes) d += "<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<";
  return d + "</PARAMS>";
}

// Slashes and opening brackets, never one after the other: no closing tag in
// the body, while it is full of the characters one begins with. The names
// closed are rare in the body, so the forward searches find their closing
// tags and the text is never indexed.
std::string Slashes() {
  std::string d = "<PARAMS><A>";
  while (d.size() < kBytes) d += "/x<x/";
  return d + "</A></PARAMS>";
}

// A document that reader_documents.py wrote; empty when it cannot be read.
std::string Written(const char* name) {
  std::ifstream file(std::string(GLIDING_READER_DOCUMENTS) + "/" + name + ".xml", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

template <typename Make>
void Reader(benchmark::State& state, Make make) {
  const std::string text = make();
  if (text.empty()) {
    state.SkipWithError("no document");
    return;
  }
  nimbra::WeatherSettings settings;
  double period = 0.0;
  for (auto _ : state) {
    nimbra::SettingsDocument document;
    document.LoadText(text);
    nimbra::ReadWeatherSettings(document, settings, period);
    benchmark::DoNotOptimize(settings);
    benchmark::DoNotOptimize(period);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

template <typename Make>
void Pugixml(benchmark::State& state, Make make) {
  const std::string text = make();
  if (text.empty()) {
    state.SkipWithError("no document");
    return;
  }
  for (auto _ : state) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void Register() {
  const struct {
    const char* name;
    std::string (*make)();
  } documents[] = {
      {"flat", Flat},
      {"deep", Deep},
      {"adversarial_nested_brackets", NestedBrackets},
      {"unclosed_start_tags", UnclosedStartTags},
      {"unclosed_brackets", UnclosedBrackets},
      {"slashes", Slashes},
  };
  for (const auto& d : documents) {
    benchmark::RegisterBenchmark((std::string("reader/") + d.name).c_str(), Reader<std::string (*)()>, d.make)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("pugixml/") + d.name).c_str(), Pugixml<std::string (*)()>, d.make)
        ->Unit(benchmark::kMillisecond);
  }
  for (const char* name : {"hash_flood", "index_flood", "same_length_siblings", "one_char_chains",
                           "same_name_containers", "long_names"}) {
    const auto make = [name] { return Written(name); };
    benchmark::RegisterBenchmark((std::string("reader/") + name).c_str(), Reader<decltype(make)>, make)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("pugixml/") + name).c_str(), Pugixml<decltype(make)>, make)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  return benchmarks::RunChecked(argc, argv);
}
