// The sanitizer's settings for the libFuzzer programs, which run the host and
// a plug-in once per input: fresh memory on every allocation (a long
// quarantine, each new block filled) costs page faults that halve the rate;
// freed blocks still wait in a 16 MB quarantine, long enough to catch a use
// after the free within one input.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:max_malloc_fill_size=0"; }
