# simhost built for the host's platform (MinGW-w64, i686) and run under wine,
# so that the Windows plug-ins, as the archive packs them, fly a whole session
# in CI; tests/wine compares that flight with this build's.
find_program(GLIDING_WINE_PROGRAM wine)
if(NOT GLIDING_WINE_PROGRAM)
  message(FATAL_ERROR
    "wine was not found; the Windows flight runs under it. Run tools/need-packages to install it, "
    "or configure with -DGLIDING_WINE=OFF.")
endif()
if(NOT TARGET windows_plugins)
  include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
endif()

# The same default as the tests' own, which are configured after this.
set(GLIDING_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian's libgtest-dev)")
set(GLIDING_WINDOWS_HOST_DIR ${CMAKE_BINARY_DIR}/windows-i686-host)
ExternalProject_Add(windows_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${GLIDING_WINDOWS_HOST_DIR}
  PREFIX ${CMAKE_BINARY_DIR}/windows-i686-host-steps
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/i686-w64-mingw32.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DGLIDING_BUILD_TESTS=ON
    -DGLIDING_MINGW_THREADS=-posix
    -DGLIDING_GTEST_FROM_SOURCE=ON
    -DGLIDING_GTEST_SOURCE_DIR=${GLIDING_GTEST_SOURCE_DIR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target simhost fault_sweep_tests
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${GLIDING_WINDOWS_HOST_DIR}/tools/simhost/simhost.exe
    ${GLIDING_WINDOWS_HOST_DIR}/tests/fault_sweep_tests.exe)
