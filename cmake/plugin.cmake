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

# Each DLL carries a version resource, so a user can tell from the file's
# properties which plug-in and which release it is.
if(WIN32)
  enable_language(RC)
  set(GLIDING_PRODUCT_NAME "Gliding add-on")
  set(GLIDING_VERSION_COMMAS)
  foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND GLIDING_VERSION_COMMAS 0)
    else()
      list(APPEND GLIDING_VERSION_COMMAS ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN GLIDING_VERSION_COMMAS "," GLIDING_VERSION_COMMAS)
endif()

# add_gliding_plugin(<name> <source>... DESCRIPTION <text>): the description
# is one short line naming the plug-in, for its version resource.
function(add_gliding_plugin name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESCRIPTION" "")
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "add_gliding_plugin(${name}): give the plug-in a DESCRIPTION")
  endif()
  add_library(${name} MODULE ${arg_UNPARSED_ARGUMENTS})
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
    set(GLIDING_PLUGIN_NAME ${name})
    set(GLIDING_PLUGIN_FILE ${name}${CMAKE_SHARED_MODULE_SUFFIX})
    set(GLIDING_PLUGIN_DESCRIPTION ${arg_DESCRIPTION})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc @ONLY)
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
    # Only what the plug-in reaches goes into the DLL.
    target_link_options(${name} PRIVATE -Wl,--gc-sections)
    # The DLL ships stripped; its debug information stays in <name>.dll.debug,
    # which a debugger finds through the DLL's debug link. objcopy dates the
    # images it writes by SOURCE_DATE_EPOCH, else by the clock.
    set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${GLIDING_SOURCE_DATE_EPOCH} ${CMAKE_OBJCOPY})
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${name}> $<TARGET_FILE:${name}>.debug
      COMMAND ${objcopy} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${name}>.debug $<TARGET_FILE:${name}>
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
