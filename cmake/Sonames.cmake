# The name by which a shared library is loaded (its soname, "libfoo.so.1"), read from the
# library the build found; empty when it has none (a static library, a linker script).
# The program loads a few libraries itself, when it first needs them, by this name.
function(quillet_library_soname out library)
  set(soname "")
  if(library AND EXISTS "${library}" AND CMAKE_OBJDUMP)
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${library}"
                    OUTPUT_VARIABLE dump ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
      set(soname "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${soname}" PARENT_SCOPE)
endfunction()
