// Runs the benchmarks the command line selects and judges the run by them: a
// benchmark that stopped with an error (its scene never reached, its session
// incomplete) fails the run instead of leaving one line in a table that
// nobody reads.
#pragma once

namespace benchmarks {

// Reads the library's options from the command line, runs, prints as the
// library does, and returns the exit status: 1 for an unknown argument or
// when any benchmark reported an error (each is named on stderr), else 0.
int RunChecked(int argc, char** argv);

}  // namespace benchmarks
