# The add-on as a user installs it: the host folder, with the four plug-ins
# at its top and the shipped files beside them (addon/). A plug-ins-only build
# installs that folder alone and its archive holds the folder's contents, no
# folder around them, so it unpacks straight into the simulator's folder. A
# native build installs simhost with the folder inside its share/ and the
# plug-ins in its lib/ (see install_layout.cmake), as an archive and, where
# dpkg-deb is, a Debian package.
install(TARGETS nimbra thermara towlane vexilo
  LIBRARY DESTINATION ${GLIDING_INSTALL_PLUGINS} RUNTIME DESTINATION ${GLIDING_INSTALL_PLUGINS})
# data/.keep only holds the folder in git; the folder ships empty.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/addon/ DESTINATION ${GLIDING_INSTALL_HOST_FOLDER} PATTERN .keep EXCLUDE)
install(DIRECTORY DESTINATION ${GLIDING_INSTALL_HOST_FOLDER}/data)

if(WIN32)
  set(GLIDING_PACKAGE_PLATFORM windows-i686)
  set(CPACK_GENERATOR ZIP)
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" GLIDING_PACKAGE_PLATFORM)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(GLIDING_PACKAGE_PLATFORM linux-i686)
  endif()
  set(CPACK_GENERATOR TGZ)
  find_program(GLIDING_DPKG_DEB dpkg-deb)
  if(GLIDING_DPKG_DEB AND NOT GLIDING_PLUGINS_ONLY)
    list(APPEND CPACK_GENERATOR DEB)
  endif()
endif()
set(CPACK_PACKAGE_NAME gliding-addon)
set(CPACK_PACKAGE_VENDOR gliding-addon)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${GLIDING_PACKAGE_PLATFORM})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
# Every member of every package dated at the source's time (cpack reads
# SOURCE_DATE_EPOCH), unless the environment of cpack gives another.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackSourceDate.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
  "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${GLIDING_SOURCE_DATE_EPOCH})\nendif()\n")

# The Debian package: simhost in /usr/bin, the plug-ins in
# /usr/lib/gliding-addon, the scenarios and the host folder in
# /usr/share/gliding-addon, the manual page; the copyright and the changelog
# (made from CHANGELOG.md) with the documentation, in the archive too.
set(CPACK_DEBIAN_PACKAGE_NAME gliding-addon-simhost)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "gliding-addon developers <developers@gliding-addon.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
if(NOT GLIDING_PLUGINS_ONLY)
  set(changelog ${CMAKE_BINARY_DIR}/changelog)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DPACKAGE=${CPACK_DEBIAN_PACKAGE_NAME}
      -DMAINTAINER=${CPACK_DEBIAN_PACKAGE_MAINTAINER} -DOUTPUT=${changelog}
      -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
      ${PROJECT_SOURCE_DIR}/cmake/changelog.cmake
    COMMENT "The Debian changelog, from CHANGELOG.md"
    VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}.gz DESTINATION ${GLIDING_INSTALL_DOC})
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reference host for the gliding add-on's plug-ins")
# CPack puts the summary above this and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "simhost loads the gliding add-on's four plug-ins (aerotow, thermals,
weather, variometer needle) built for Linux and flies whole scenarios with
them, printing what they do and leaving a trace, a map and a chart of the
flight; it also puts plug-in libraries through the host's contract.")
# The libraries simhost and the plug-ins link against, as dpkg-shlibdeps finds
# them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
endif()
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
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${GLIDING_SOURCE_DATE_EPOCH}
      ${CMAKE_COMMAND} -E tar cf ${GLIDING_DEBUG_ARCHIVE} --format=zip ${debug_files}
    WORKING_DIRECTORY ${GLIDING_PLUGIN_DIR}
    DEPENDS nimbra thermara towlane vexilo
    BYPRODUCTS ${GLIDING_DEBUG_ARCHIVE}
    COMMENT "The plug-ins' debug information: ${GLIDING_DEBUG_ARCHIVE}")
endif()
