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
