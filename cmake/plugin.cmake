# A plug-in library: its own copy of the frame, hidden symbols, and exactly
# the five entry points exported. Lands in <build>/plugins/<name>.so (.dll on
# Windows).
set(GLIDING_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)

# Every function and datum in a section of its own, so the Windows DLLs'
# linker can drop what no plug-in reaches (the frame's objects included); and
# debug information, which goes to a file of its own beside each DLL.
if(WIN32)
  add_compile_options(-ffunction-sections -fdata-sections -g)
endif()

function(add_gliding_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE frame frame_platform gliding_warnings)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${GLIDING_PLUGIN_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${GLIDING_PLUGIN_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  if(WIN32)
    # Undecorated export names, and a DLL that needs no compiler runtime DLL
    # beside it in the simulator's folder.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/frame/exports.def ${PROJECT_SOURCE_DIR}/frame/windows_runtime.cpp)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
    # Only what the plug-in reaches goes into the DLL.
    target_link_options(${name} PRIVATE -Wl,--gc-sections)
    # The DLL ships stripped; its debug information stays in <name>.dll.debug,
    # which a debugger finds through the DLL's debug link.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${name}> $<TARGET_FILE:${name}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${name}>.debug $<TARGET_FILE:${name}>
      VERBATIM)
  else()
    target_link_options(${name} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/frame/exports.map)
    # The sanitizer runtime lives in the executable that loads the library,
    # so its symbols are undefined in the library itself.
    if(NOT GLIDING_SANITIZE)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unique symbols would keep a library loaded after dlclose; a fresh load
    # must give fresh plug-in state.
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
endfunction()
