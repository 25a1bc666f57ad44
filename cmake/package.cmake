# The add-on as a user installs it: the folder copied into the simulator's
# folder, with the four plug-ins at its top and the shipped files beside them
# (addon/). The archive holds that folder's contents, no folder around them,
# so it unpacks straight into the simulator's folder.
install(TARGETS nimbra thermara towlane vexilo LIBRARY DESTINATION . RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/addon/ DESTINATION .)

if(WIN32)
  set(GLIDING_PACKAGE_PLATFORM windows-i686)
  set(CPACK_GENERATOR ZIP)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" GLIDING_PACKAGE_PLATFORM)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(GLIDING_PACKAGE_PLATFORM linux-i686)
  endif()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_NAME gliding-addon)
set(CPACK_PACKAGE_VENDOR gliding-addon)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${GLIDING_PACKAGE_PLATFORM})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(WIN32)
  # The plug-ins' debug information, in an archive beside the one a user
  # installs.
  set(debug_files)
  foreach(plugin IN ITEMS nimbra thermara towlane vexilo)
    list(APPEND debug_files $<TARGET_FILE_NAME:${plugin}>.debug)
  endforeach()
  set(GLIDING_DEBUG_ARCHIVE ${CMAKE_BINARY_DIR}/${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${GLIDING_PACKAGE_PLATFORM}-debug.zip)
  add_custom_target(debug_archive ALL
    COMMAND ${CMAKE_COMMAND} -E tar cf ${GLIDING_DEBUG_ARCHIVE} --format=zip ${debug_files}
    WORKING_DIRECTORY ${GLIDING_PLUGIN_DIR}
    DEPENDS nimbra thermara towlane vexilo
    BYPRODUCTS ${GLIDING_DEBUG_ARCHIVE}
    COMMENT "The plug-ins' debug information: ${GLIDING_DEBUG_ARCHIVE}")
endif()
