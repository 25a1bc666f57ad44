# Where an install puts things. A plug-ins-only build installs the host
# folder alone, the plug-ins at its top, since its archive unpacks straight
# into the simulator's folder. Any other build installs simhost: bin/simhost,
# under share/gliding-addon the scenarios and the host folder it flies in, and
# the plug-ins, which are compiled code, in lib/gliding-addon (lib itself, not
# the multiarch folder GNUInstallDirs gives on Debian: they are simhost's
# private plug-ins, no library another program links). simhost finds all
# three from its own folder, so the installed tree may be moved as a whole.
include(GNUInstallDirs)
# The folders an install makes are rwxr-xr-x whatever the umask, so that the
# archives and the package hold the same modes from every build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(GLIDING_PLUGINS_ONLY)
  set(GLIDING_INSTALL_HOST_FOLDER .)
  set(GLIDING_INSTALL_PLUGINS .)
else()
  set(GLIDING_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/gliding-addon)
  set(GLIDING_INSTALL_HOST_FOLDER ${GLIDING_INSTALL_SHARE}/addon)
  set(GLIDING_INSTALL_PLUGINS lib/gliding-addon)
  file(RELATIVE_PATH GLIDING_SHARE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/gliding-addon)
  file(RELATIVE_PATH GLIDING_PLUGINS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${GLIDING_INSTALL_PLUGINS})
  # The front page and docs/ beside it, as in the sources, so their links
  # hold; the folder is named after the Debian package, whose copyright and
  # changelog it holds too.
  set(GLIDING_INSTALL_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/gliding-addon-simhost)
  file(RELATIVE_PATH GLIDING_DOC_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATAROOTDIR}/doc/gliding-addon-simhost)
endif()
