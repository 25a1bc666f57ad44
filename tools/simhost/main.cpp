// simhost, the command-line reference host (see program.h).
#include "tools/simhost/program.h"

int main(int argc, char** argv) { return simhost::Main(argc, argv); }
