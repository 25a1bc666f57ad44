# Warnings are errors on every compiler we build with.
add_library(gliding_warnings INTERFACE)
target_compile_options(gliding_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror)
