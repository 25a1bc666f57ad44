# The Windows plug-ins, cross-built with MinGW-w64 in a plug-ins-only build of
# this same source tree under <build>/windows-i686, so that every native build
# also builds and checks what a user of the host's platform installs.
find_program(GLIDING_MINGW_CXX i686-w64-mingw32-g++)
if(NOT GLIDING_MINGW_CXX)
  message(FATAL_ERROR
    "i686-w64-mingw32-g++ was not found; the Windows plug-ins are built with it. "
    "Run tools/need-packages to install it, or configure with -DGLIDING_WINDOWS_PLUGINS=OFF "
    "to build without the Windows plug-ins.")
endif()

# Several builds may check one cross-build (CI makes it once with the
# windows-i686 preset): each still brings it up to date before its tests.
set(GLIDING_WINDOWS_BUILD "" CACHE PATH
  "A plug-ins-only Windows build folder to build and check instead of <build>/windows-i686")
if(GLIDING_WINDOWS_BUILD)
  set(GLIDING_WINDOWS_DIR ${GLIDING_WINDOWS_BUILD})
else()
  set(GLIDING_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows-i686)
endif()
include(ExternalProject)
ExternalProject_Add(windows_plugins
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${GLIDING_WINDOWS_DIR}
  PREFIX ${CMAKE_BINARY_DIR}/windows-i686-steps
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DGLIDING_PLUGINS_ONLY=ON
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS
    ${GLIDING_WINDOWS_DIR}/plugins/nimbra.dll ${GLIDING_WINDOWS_DIR}/plugins/thermara.dll
    ${GLIDING_WINDOWS_DIR}/plugins/towlane.dll ${GLIDING_WINDOWS_DIR}/plugins/vexilo.dll)
