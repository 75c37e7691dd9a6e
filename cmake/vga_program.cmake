# add_vga_program(NAME SOURCES file... [OUTPUT DOSNAME])
#
# The one rule for a program of our own: it builds NAME for the project that
# includes this file (VGA_PLATFORM):
#   host  the Linux program NAME, linked with the host layer's start-up
#         (pc_program: settings, window or headless keyboard, screenshots,
#         snapshots) and the system's libraries (mode, colour, math);
#   dos   DOSNAME.COM (default: NAME in capitals; an 8.3 name, so at most
#         eight characters), with the system's sources and the DOS run-time,
#         and, where the project can make them, a bootable image of it
#         (dos_image).
# Each platform's part is a small function below; a new platform adds its
# own and one line to the dispatcher. The same file serves the installed
# package (cmake/vgademoConfig.cmake.in), whose host libraries are named
# with VGA_TARGET_PREFIX (vgademo::).
#
# Bad input stops the configuration with one error naming it: no SOURCES, a
# source that does not exist, a name that is no DOS file name.
function(add_vga_program name)
  cmake_parse_arguments(PROG "" "OUTPUT" "SOURCES" ${ARGN})
  if(NOT PROG_SOURCES)
    message(FATAL_ERROR "add_vga_program(${name}): no SOURCES")
  endif()
  if(NOT PROG_OUTPUT)
    string(TOUPPER "${name}" PROG_OUTPUT)
  endif()
  string(LENGTH "${PROG_OUTPUT}" length)
  if(NOT PROG_OUTPUT MATCHES "^[A-Z0-9_-]+$" OR length GREATER 8)
    message(FATAL_ERROR "add_vga_program(${name}): '${PROG_OUTPUT}' is not a DOS file name "
                        "(8.3: at most 8 capitals, digits, - or _); give one with OUTPUT")
  endif()
  set(sources)
  foreach(source IN LISTS PROG_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE)
    get_source_file_property(generated "${path}" GENERATED)
    if(NOT EXISTS "${path}" AND NOT generated)
      message(FATAL_ERROR "add_vga_program(${name}): source '${source}' does not exist (${path})")
    endif()
    list(APPEND sources "${path}")
  endforeach()
  if(VGA_PLATFORM STREQUAL "host")
    _vga_program_host(${name} ${PROG_OUTPUT} ${sources})
  elseif(VGA_PLATFORM STREQUAL "dos")
    _vga_program_dos(${name} ${PROG_OUTPUT} ${sources})
  elseif(COMMAND _vga_program_${VGA_PLATFORM})
    cmake_language(CALL _vga_program_${VGA_PLATFORM} ${name} ${PROG_OUTPUT} ${sources})
  else()
    message(FATAL_ERROR "add_vga_program(${name}): no rule for platform '${VGA_PLATFORM}'")
  endif()
endfunction()

function(_vga_program_host name output)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${VGA_TARGET_PREFIX}pc_program ${VGA_TARGET_PREFIX}system_stage
                        ${VGA_TARGET_PREFIX}system_mode ${VGA_TARGET_PREFIX}system_colour
                        ${VGA_TARGET_PREFIX}system_math)
endfunction()

# dos_program and DOS_SYSTEM_SOURCES come from platform/dos/rules.cmake.
function(_vga_program_dos name output)
  dos_program(${name} ${output} ${ARGN} ${DOS_SYSTEM_SOURCES})
  # The system's values held as REALs round where they are stored; the
  # program's own arithmetic does the same, so that it computes as on the host.
  target_compile_options(${name} PRIVATE ${DOS_REAL_FLAGS})
  # Source properties hold in the directory, each program's own
  # (programs/NAME): the sources it hardly runs stay at the size-first
  # default there (DOS_SIZE_SOURCES_<name>, rules.cmake).
  set(speed ${DOS_SPEED_SOURCES})
  if(DOS_SIZE_SOURCES_${name})
    list(REMOVE_ITEM speed ${DOS_SIZE_SOURCES_${name}})
  endif()
  set_source_files_properties(${speed} PROPERTIES COMPILE_OPTIONS "${DOS_SPEED_FLAGS}")
  # The stage's mesh steps hold no value as a REAL that they form (every
  # one is EXTENDED, or read from memory), so storing each value changes no
  # result there: only the time and the size, which WIREDEMO.COM lacks.
  set_source_files_properties(${DOS_NO_STORE_SOURCES} PROPERTIES COMPILE_OPTIONS -fno-float-store)
  set_source_files_properties(${DOS_DOUBLE_SOURCES} PROPERTIES COMPILE_OPTIONS
                              "${DOS_SPEED_FLAGS};-fno-float-store")
  if(COMMAND dos_image)
    dos_image(${name} ${output})
  endif()
endfunction()
