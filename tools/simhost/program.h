// simhost, the command-line reference host: flies a gliding scenario with the
// add-on's plug-ins loaded, shows what they do as it happens, and leaves a
// trace, a map and a chart of the flight in the output folder; or puts
// plug-in libraries through the host's contract (`validate`); or flies a
// scenario over a grid of settings and seeds (`sweep`).
//
// Exit status: 0 the flight showed what its scenario expects, with no breach
// of the plug-in contract; 1 it did not; 2 the scenario or the command line is
// bad, or the output cannot be written. For `validate`: 0 every test passed,
// 1 one failed, 2 a plug-in cannot be opened or the command line is bad, 3
// the host itself failed while a test ran. For `sweep`: 0 every run flew and
// showed what it expects, 1 one did not, 2 a bad command line, scenario or
// setting.
#pragma once

namespace simhost {

// The whole program: reads the command line and runs the command it names,
// then answers the exit status. Never throws; running out of memory ends it
// with status 2 and a message, as every other failure does.
int Main(int argc, char** argv);

}  // namespace simhost
