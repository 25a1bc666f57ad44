# Checks that an installed tree or a package holds exactly the files of the
# expected lists, and the empty folders they name (a name ending in /).
#   -DEXPECTED=<host folder list> -DPLUGINS=<plug-in list> -DPLUGIN_SUFFIX=<.so|.dll>
#   -DSCRATCH=<folder, emptied first>
#   -DHOST_FOLDER=<where the host folder lies in the tree, ending in /; empty for the top>
#   -DPLUGIN_FOLDER=<where the plug-ins lie, ending in /; empty for the top>
#   -DSIMHOST_FILES=<list of simhost's files beside the host folder> (optional)
#   -DROOT=<prefix of every file in the package, ending in /> (optional)
# and one of
#   -DINSTALL_FROM=<build folder>  installs that build into the scratch folder;
#   -DPACKAGE_CONFIG=<CPackConfig.cmake> -DCPACK=<cpack> -DGENERATOR=<ZIP|TGZ|DEB>
#       makes the package in the scratch folder and lists its members. A
#       Debian package's control fields are checked too (-DARCHITECTURE=<amd64|i386>)
#       and it is unpacked into <scratch>/root.
include(${CMAKE_CURRENT_LIST_DIR}/lists.cmake)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})

include(${CMAKE_CURRENT_LIST_DIR}/../run_checked.cmake)

# Files and folders, folders ending in /.
set(members "")
if(DEFINED INSTALL_FROM)
  run(${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${SCRATCH}/folder)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${SCRATCH}/folder ${SCRATCH}/folder/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${SCRATCH}/folder/${entry})
      string(APPEND entry /)
    endif()
    list(APPEND members "${entry}")
  endforeach()
  set(what "the installed folder")
else()
  run(${CPACK} -G ${GENERATOR} --config ${PACKAGE_CONFIG} -B ${SCRATCH})
  file(GLOB packages LIST_DIRECTORIES false ${SCRATCH}/*.zip ${SCRATCH}/*.tar.gz ${SCRATCH}/*.deb)
  list(LENGTH packages count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${SCRATCH}, found: ${packages}")
  endif()
  if(GENERATOR STREQUAL "DEB")
    # One member a line, its name last: "drwxr-xr-x 0/0 0 2024-01-01 12:00 ./usr/bin/".
    run(dpkg-deb --contents ${packages})
    string(REGEX REPLACE "[^\n]* ([^ \n]+)\n" "\\1;" listed "${out}")
  else()
    run(${CMAKE_COMMAND} -E tar tf ${packages})
    string(REPLACE "\n" ";" listed "${out}")
  endif()
  foreach(member IN LISTS listed)
    string(REGEX REPLACE "^\\./" "" member "${member}")
    if(member)
      list(APPEND members "${member}")
    endif()
  endforeach()
  set(what "${packages}")
endif()

# What a user finds: every file, and every folder that holds nothing.
set(found "")
foreach(member IN LISTS members)
  if(NOT member MATCHES "/$")
    list(APPEND found "${member}")
    continue()
  endif()
  set(empty TRUE)
  foreach(other IN LISTS members)
    string(FIND "${other}" "${member}" at)
    if(at EQUAL 0 AND NOT other STREQUAL member)
      set(empty FALSE)
      break()
    endif()
  endforeach()
  if(empty)
    list(APPEND found "${member}")
  endif()
endforeach()

set(expected "")
read_list(${EXPECTED} "${ROOT}${HOST_FOLDER}")
read_list(${PLUGINS} "${ROOT}${PLUGIN_FOLDER}")
if(SIMHOST_FILES)
  read_list(${SIMHOST_FILES} "${ROOT}")
endif()
compare_lists("${what}" "${expected}" "${found}")
message(STATUS "${what} holds the expected files and no others")

if(GENERATOR STREQUAL "DEB")
  run(dpkg-deb --info ${packages})
  set(info "${out}")
  foreach(field IN ITEMS
      "Package: gliding-addon-simhost" "Architecture: ${ARCHITECTURE}"
      "Maintainer: [^\n]+<[^\n]+@[^\n]+>" "Section: utils"
      "Depends: [^\n]*libc6[^\n]*" "Depends: [^\n]*libstdc\\+\\+6" "Description: reference host for the gliding add-on's plug-ins\n [^\n]")
    if(NOT info MATCHES "\n ${field}")
      message(FATAL_ERROR "${what}: its control fields lack \"${field}\":\n${info}")
    endif()
  endforeach()
  run(dpkg-deb -x ${packages} ${SCRATCH}/root)
endif()
