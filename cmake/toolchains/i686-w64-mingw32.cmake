# The host's platform: 32-bit Windows, built with Debian's MinGW-w64 cross
# compiler. Only the plug-ins build here (GLIDING_PLUGINS_ONLY).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(GLIDING_MINGW_PREFIX i686-w64-mingw32 CACHE STRING "Target prefix of the MinGW-w64 tools")
set(CMAKE_CXX_COMPILER ${GLIDING_MINGW_PREFIX}-g++)
# The plug-ins' version resources.
set(CMAKE_RC_COMPILER ${GLIDING_MINGW_PREFIX}-windres)

# Headers and libraries come from the cross tree only; programs from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${GLIDING_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
