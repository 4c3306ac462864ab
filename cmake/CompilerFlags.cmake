# Flags shared by every target of the project, as two INTERFACE targets that each
# of our targets links.

add_library(quillet_warnings INTERFACE)
target_compile_options(quillet_warnings INTERFACE
  -Wall              # the common set: unused values, missing returns, bad format strings
  -Wextra            # unused parameters, signed/unsigned comparisons
  -Wpedantic         # extensions that would not build elsewhere
  -Wshadow           # a local that hides a member or an outer local
  -Wnon-virtual-dtor # a class with virtual functions and a non-virtual destructor
  -Wold-style-cast   # C casts that hide what kind of conversion happens
  -Wcast-align       # pointer casts that raise the required alignment
  -Woverloaded-virtual # an overload that hides a base class virtual
  -Wimplicit-fallthrough # a switch case that runs into the next without saying so
)

add_library(quillet_sanitizers INTERFACE)
if(QUILLET_SANITIZE)
  target_compile_options(quillet_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quillet_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
if(QUILLET_FUZZ)
  # Coverage feedback for the fuzzers from every layer they reach, not only from their
  # entry; every program linking such code then needs the coverage hooks as well.
  target_compile_options(quillet_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(quillet_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()

# The distribution's hardening for optimised builds: checked string and memory functions,
# stack canaries, and a read-only relocation table bound at start (full RELRO).
# Sanitizer and fuzz builds leave them out; they bring their own checks.
add_library(quillet_hardening INTERFACE)
if(NOT QUILLET_SANITIZE AND NOT QUILLET_FUZZ)
  set(quillet_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  target_compile_definitions(quillet_hardening INTERFACE "$<${quillet_optimised}:_FORTIFY_SOURCE=2>")
  target_compile_options(quillet_hardening INTERFACE -fstack-protector-strong)
  target_link_options(quillet_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()

# Links all three into a target.
function(quillet_target_defaults target)
  target_link_libraries(${target} PRIVATE quillet_warnings quillet_sanitizers quillet_hardening)
endfunction()

# One layer of the program: the static library quillet_<name> built from the sources of its
# folder, linking the layers below it that it uses.
function(quillet_add_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(quillet_${name} STATIC ${ARG_SOURCES})
  target_include_directories(quillet_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quillet_${name} PUBLIC ${ARG_LINKS})
  quillet_target_defaults(quillet_${name})
endfunction()
