# Joins the page's script files, in the order given, into the one classic
# script the page holds: cmake -DINPUTS=a.js|b.js|... -DOUTPUT=... -P
# join_script.cmake. Each file is a function of the object `replay` that the
# parts share; the join declares it inside one closure, so the page gains no
# globals. Nothing of the build (no time, no folder) goes into it.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(script "(function () {\nvar replay = {};\n")
foreach(input IN LISTS inputs)
  file(READ "${input}" text)
  string(APPEND script "${text}")
endforeach()
string(APPEND script "})();\n")
file(WRITE "${OUTPUT}.new" "${script}")
# Only a changed script is replaced, so an unchanged page rebuilds nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
