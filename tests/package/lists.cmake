# The lists of what ships (contents.txt, simhost_contents.txt), read and
# compared the same way by every check.

# Appends to `expected` each entry of `file` with `prefix` before it; lines
# starting with # are comments, @PLUGIN_SUFFIX@ is the caller's.
function(read_list file prefix)
  file(STRINGS ${file} lines)
  foreach(line IN LISTS lines)
    if(line AND NOT line MATCHES "^#")
      string(CONFIGURE "${line}" line @ONLY)
      list(APPEND expected "${prefix}${line}")
    endif()
  endforeach()
  set(expected "${expected}" PARENT_SCOPE)
endfunction()

# Stops with what is missing from `found` and what it holds beyond `expected`.
function(compare_lists what expected found)
  set(missing ${expected})
  set(unexpected ${found})
  foreach(name IN LISTS found)
    list(REMOVE_ITEM missing "${name}")
  endforeach()
  foreach(name IN LISTS expected)
    list(REMOVE_ITEM unexpected "${name}")
  endforeach()
  if(missing OR unexpected)
    message(FATAL_ERROR "${what}: missing [${missing}], unexpected [${unexpected}]")
  endif()
endfunction()
