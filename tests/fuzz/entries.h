// The bodies of the fuzz targets. The libFuzzer programs and the replay test
// call the same functions, so an input that once broke a reader is replayed
// by every ordinary build. Each returns what went wrong short of a crash
// (a breach, memory or objects left behind), empty when nothing did.
#pragma once

#include <string>
#include <string_view>

namespace fuzz_entry {

// nimbra's settings document, then every lookup the weather plug-in makes.
std::string SettingsDocument(std::string_view input);
// The input as thermara's settings file, read by one start and end of its
// instance in a reference host that lives across inputs.
std::string ThermaraSettings(std::string_view input);
// The host's world-object definition reader.
std::string ObjectDefinition(std::string_view input);
// The host's window definition reader.
std::string WindowDefinition(std::string_view input);
// The input as a scenario file, read as `simhost run` reads one.
std::string Scenario(std::string_view input);
// The input as a scenario's own Thermara.txt and Nimbra.xml, with every
// plug-in setting of --set written into it; thermara must read each back.
std::string SettingFiles(std::string_view input);
// The input as simhost's arguments, one per line (or NUL-separated), parsed
// as simhost parses its command line; nothing is run.
std::string CommandLine(std::string_view input);
// The input as an IGC log, read as `simhost replay` reads one, into a flight
// record and its analysis.
std::string IgcLog(std::string_view input);

}  // namespace fuzz_entry
