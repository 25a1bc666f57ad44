// The Windows plug-ins link the C++ runtime statically. Its throw helpers all
// live in one object whose exception types carry string and locale code, and
// its default terminate handler carries a symbol demangler: together most of
// a plug-in's size. These lean definitions take their place.
//
// Every failure still arrives as a std::exception, as the plug-ins catch it:
// out of memory as std::bad_alloc, a length or range beyond a container's as
// std::bad_array_new_length (a std::bad_alloc too), which only code with a
// fault can reach.
#include <cstdlib>
#include <new>

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char*) { throw bad_array_new_length(); }
void __throw_logic_error(const char*) { throw bad_array_new_length(); }
void __throw_out_of_range_fmt(const char*, ...) { throw bad_array_new_length(); }

}  // namespace std

namespace __gnu_cxx {

// No message: the host's process ends as it would for any fault in a
// plug-in.
void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
