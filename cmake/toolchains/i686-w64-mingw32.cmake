# The host's platform: 32-bit Windows, built with Debian's MinGW-w64 cross
# compiler: the plug-ins (GLIDING_PLUGINS_ONLY), and simhost with the fault
# sweep, which run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GLIDING_MINGW_PREFIX i686-w64-mingw32 CACHE STRING "Target prefix of the MinGW-w64 tools")
# "-posix" picks the compilers whose C++ library has threads, which
# GoogleTest needs; the plug-ins are built with the default ones.
set(GLIDING_MINGW_THREADS "" CACHE STRING "Suffix of the MinGW-w64 compilers: empty, or -posix")
set(CMAKE_C_COMPILER ${GLIDING_MINGW_PREFIX}-gcc${GLIDING_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${GLIDING_MINGW_PREFIX}-g++${GLIDING_MINGW_THREADS})
# The plug-ins' version resources.
set(CMAKE_RC_COMPILER ${GLIDING_MINGW_PREFIX}-windres)

# Headers and libraries come from the cross tree only; programs from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GLIDING_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
