# Where an install puts things. A plug-ins-only build installs the host
# folder alone, at the top, since its archive unpacks straight into the
# simulator's folder. Any other build installs simhost: bin/simhost, and under
# share/gliding-addon the scenarios and the host folder it flies in, the
# plug-ins inside it as in the simulator's folder. simhost finds them from its
# own folder, so the installed tree may be moved as a whole.
include(GNUInstallDirs)
if(GLIDING_PLUGINS_ONLY)
  set(GLIDING_INSTALL_HOST_FOLDER .)
else()
  set(GLIDING_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/gliding-addon)
  set(GLIDING_INSTALL_HOST_FOLDER ${GLIDING_INSTALL_SHARE}/addon)
  file(RELATIVE_PATH GLIDING_SHARE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/gliding-addon)
  # The front page and docs/ beside it, as in the sources, so their links hold.
  set(GLIDING_INSTALL_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/gliding-addon)
  file(RELATIVE_PATH GLIDING_DOC_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/gliding-addon)
endif()
