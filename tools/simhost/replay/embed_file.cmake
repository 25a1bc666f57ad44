# Writes a C++ source that holds a file's bytes as a function returning them:
# cmake -DINPUT=... -DOUTPUT=... -DFUNCTION=... -P embed_file.cmake. Nothing of
# the build (no time, no folder) goes into it, so every build writes the same.
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
# Lines of 24 bytes, to keep the file readable by tools.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Made by embed_file.cmake from the page's asset file; not to be edited.\n"
  "#include <string_view>\n\n"
  "namespace simhost::replay {\n\n"
  "std::string_view ${FUNCTION}() {\n"
  "  static constexpr unsigned char kBytes[] = {\n${bytes}0};\n"
  "  return {reinterpret_cast<const char*>(kBytes), ${size}};\n"
  "}\n\n"
  "}  // namespace simhost::replay\n")
# Only a changed file is replaced, so an unchanged page rebuilds nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
