# Warnings are errors on every compiler we build with.
add_library(gliding_warnings INTERFACE)
target_compile_options(gliding_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
# g++ 12 at -O3 reports overlapping copies inside std::string's own
# concatenation that cannot happen (its bug 105329); the warning says nothing
# about this code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(gliding_warnings INTERFACE -Wno-restrict)
endif()
