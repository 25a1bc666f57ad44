# Address and undefined-behaviour checks over everything the build makes:
# the host, the plug-ins and the tests. Any finding stops the process.
option(GLIDING_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(GLIDING_SANITIZE)
  set(GLIDING_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${GLIDING_SANITIZE_FLAGS})
  add_link_options(${GLIDING_SANITIZE_FLAGS})
  # g++'s sanitizer instrumentation makes it warn of uninitialised values
  # inside its own library's templates (std::function in std::regex) that are
  # set; its manual advises against warnings as errors there. The other
  # builds keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(gliding_warnings INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()

# libFuzzer programs for the readers. They need clang, and run with the
# sanitizers on; everything is compiled with coverage for the fuzzer to
# follow, the plug-ins it loads included.
option(GLIDING_FUZZ "Build the libFuzzer targets and their fuzz tests" OFF)
if(GLIDING_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT GLIDING_SANITIZE)
    message(FATAL_ERROR "GLIDING_FUZZ needs clang++ and GLIDING_SANITIZE (the sanitize preset has both)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
