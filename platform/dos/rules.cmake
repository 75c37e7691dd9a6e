# The DOS build's rules, for the system's own DOS project (CMakeLists.txt
# here) and for a project of one's own built against the installed package
# (its DOS sub-build, cmake/vgademoConfig.cmake.in). The includer has set
# VGA_ROOT (the tree, or the package's copy of it) and DOS_OUTPUT_DIR, and
# configures with cmake/dos-toolchain.cmake. It gives:
#   dosrt                       the run-time
#   dos_program(T OUTPUT src...) OUTPUT.COM
#   dos_image(T OUTPUT)         OUTPUT.IMG, a floppy that boots into it
#   DOS_REAL_FLAGS, DOS_{MODE,COLOUR,MATH,SYSTEM}_SOURCES
#   add_vga_program             for VGA_PLATFORM dos (cmake/vga_program.cmake)
enable_language(ASM)
set(DOS_DIR ${VGA_ROOT}/platform/dos)

# The toolchain's flags are the whole of it, whatever the build type: a
# project that sets one (RelWithDebInfo, say) must not add -O2 and -g.
foreach(config RELEASE RELWITHDEBINFO MINSIZEREL DEBUG)
  set(CMAKE_CXX_FLAGS_${config} "")
  set(CMAKE_ASM_FLAGS_${config} "")
endforeach()

# As on the host: no contraction into fused operations, no fast-math.
# -fno-gnu-unique: an inline variable that several objects define (the
# Masks table of GRAPHICSMODE) is otherwise a GNU "unique" symbol, and the
# flat binary's link left an object's references to its own discarded copy
# at address 0 instead of the copy kept.
# -mstringop-strategy=libcall: no string instructions of g++'s own for
# copies and fills (assembled as .code16gcc they use 16-bit SI and DI, and
# stay inside the segment for data above it; the "loop" strategy still ends
# some fills with a STOSW): the run-time's memcpy and memset, with 32-bit
# addresses, do them (tests/dos/strings.py checks the objects).
# -mpreferred-stack-boundary=3: stack frames aligned to 8 bytes, not to
# the 16 that SSE wants (a 386 has none): less padding in every frame and
# at every call, where the stack and the segment are short of room. Not 4
# bytes: the -O2 files give their doubles 8, and would then realign the
# stack in each function that holds one (more instructions).
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math -fno-gnu-unique
                    $<$<COMPILE_LANGUAGE:CXX>:-mstringop-strategy=libcall>
                    $<$<COMPILE_LANGUAGE:CXX>:-mpreferred-stack-boundary=3>)
include_directories(BEFORE SYSTEM ${DOS_DIR}/include)
include_directories(${VGA_ROOT} ${VGA_ROOT}/source ${VGA_ROOT}/platform
                    ${DOS_DIR})

set(DOS_LINKER_SCRIPT ${DOS_DIR}/com.ld)

# The run-time: start-up, exit, heap, formatted output, clock, math.
add_library(dosrt OBJECT ${DOS_DIR}/crt0.S ${DOS_DIR}/start.cpp ${DOS_DIR}/dos.cpp ${DOS_DIR}/memory.cpp
                         ${DOS_DIR}/heap.cpp ${DOS_DIR}/clock.cpp ${DOS_DIR}/printf.cpp ${DOS_DIR}/far.S
                         ${DOS_DIR}/math.cpp ${DOS_DIR}/string.cpp ${DOS_DIR}/texels.cpp)
# A run-time that tells at the end how deep its stack went (make dos-stack).
option(DOS_STACK_PROBE "the run-time reports the stack's deepest use at the end" OFF)
if(DOS_STACK_PROBE)
  target_compile_definitions(dosrt PRIVATE DOS_STACK_PROBE)
endif()

# dos_program(NAME OUTPUT sources...): NAME.COM-style 8.3 file OUTPUT.COM.
function(dos_program target output)
  add_executable(${target} ${ARGN} $<TARGET_OBJECTS:dosrt>)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output} SUFFIX ".COM"
                        RUNTIME_OUTPUT_DIRECTORY ${DOS_OUTPUT_DIR}
                        LINK_DEPENDS ${DOS_LINKER_SCRIPT})
  target_link_options(${target} PRIVATE -T ${DOS_LINKER_SCRIPT}
                      -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/${output}.map -Wl,--no-warn-rwx-segments
                      -Wl,-z,noexecstack)
  # The link makes an ELF file, where --gc-sections drops every function
  # nothing calls (a flat binary out of the linker keeps them all); its
  # loaded sections then become the .COM image in place.
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${target}>
                     VERBATIM)
endfunction()

# Bootable images: a boot sector and a loader of ours that give a .COM
# program the DOS services it uses (boot/loader.S), put together with the
# program by scripts/mkboot.py.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(DOS_BOOT_SCRIPT ${DOS_DIR}/boot/boot.ld)
function(dos_boot_binary target origin source)
  add_executable(${target} ${source})
  set_target_properties(${target} PROPERTIES SUFFIX ".BIN" RUNTIME_OUTPUT_DIRECTORY ${DOS_OUTPUT_DIR}
                        LINK_DEPENDS ${DOS_BOOT_SCRIPT})
  target_link_options(${target} PRIVATE -T ${DOS_BOOT_SCRIPT} -Wl,--defsym,BOOT_ORIGIN=${origin})
endfunction()
dos_boot_binary(bootsect 0x7C00 ${DOS_DIR}/boot/bootsect.S)
dos_boot_binary(loader 0 ${DOS_DIR}/boot/loader.S)
set_target_properties(bootsect PROPERTIES OUTPUT_NAME BOOTSECT)
set_target_properties(loader PROPERTIES OUTPUT_NAME LOADER)

# dos_image(target OUTPUT): OUTPUT.IMG, a 1.44 MB floppy image that boots
# straight into the .COM program of target (no DOS needed).
function(dos_image target output)
  set(image ${DOS_OUTPUT_DIR}/${output}.IMG)
  add_custom_command(
    OUTPUT ${image}
    COMMAND ${Python3_EXECUTABLE} ${VGA_ROOT}/scripts/mkboot.py --boot $<TARGET_FILE:bootsect>
            --loader $<TARGET_FILE:loader> -o ${image} $<TARGET_FILE:${target}>
    DEPENDS ${target} bootsect loader ${VGA_ROOT}/scripts/mkboot.py
    COMMENT "Bootable image ${output}.IMG")
  add_custom_target(${target}_image ALL DEPENDS ${image})
endfunction()

# The system's values "held as a REAL" must be rounded to float where they
# are stored: in C++, g++ 12 keeps x87 excess precision in registers
# ("fast" only), and -ffloat-store makes every store of a variable round.
set(DOS_REAL_FLAGS -ffloat-store)
# Sources whose floating-point values are all EXTENDED (or REALs read from
# memory): -ffloat-store would only spill them (cmake/vga_program.cmake).
set(DOS_NO_STORE_SOURCES ${VGA_ROOT}/source/stage/stagemesh.cpp)
# Sources whose values are all doubles, formed with the 387's precision
# control at 53 bits (pc::DoublePrecision): each result is already the
# host's double, and storing it would only cost (made for speed too).
set(DOS_DOUBLE_SOURCES ${VGA_ROOT}/source/mode/modepersp.cpp ${VGA_ROOT}/source/mode/modetex.cpp
                       ${VGA_ROOT}/source/mode/modeshade.cpp)

set(SYSTEM ${VGA_ROOT}/source)
file(GLOB DOS_MODE_SOURCES CONFIGURE_DEPENDS ${SYSTEM}/mode/*.cpp)
file(GLOB DOS_COLOUR_SOURCES CONFIGURE_DEPENDS ${SYSTEM}/colour/*.cpp)
file(GLOB DOS_MATH_SOURCES CONFIGURE_DEPENDS ${SYSTEM}/math/*.cpp)
file(GLOB DOS_STAGE_SOURCES CONFIGURE_DEPENDS ${SYSTEM}/stage/*.cpp)
# Made for speed rather than size (-O2): the line list, where wiredemo's wire
# frames spend their time, and the polygons (flat, textured, shaded, in
# perspective), where its solid views and walk's frames do
# (platform/dos/CMakeLists.txt, vga_program.cmake). WALK.COM still leaves
# the stack its room (com.ld), its heap beyond the segment.
# Their flags: -O2 without the padding it puts before functions, loops and
# jump targets: the padding that runs (before a loop entered from above)
# is instructions to the emulators like any other, and the segment is short
# of room.
set(DOS_SPEED_FLAGS -O2 -falign-functions=1 -falign-jumps=1 -falign-loops=1 -falign-labels=1)
set(DOS_SPEED_SOURCES ${SYSTEM}/mode/modelines.cpp ${SYSTEM}/mode/modetex.cpp
                      ${SYSTEM}/mode/modepoly.cpp ${SYSTEM}/mode/modefill.cpp
                      ${SYSTEM}/mode/modeshade.cpp ${SYSTEM}/mode/modepersp.cpp)
# DOS_SIZE_SOURCES_<name>: those of them that add_vga_program's program NAME
# hardly runs, made for size in it alone, where its segment is short of
# room. walk draws its scene's faces textured, shaded or in perspective:
# a flat face is rare there, the line list is not linked, and the fills
# are one Clear a frame, whose time is the block fill's (far.S) either way.
set(DOS_SIZE_SOURCES_walk ${SYSTEM}/mode/modepoly.cpp ${SYSTEM}/mode/modefill.cpp
                          ${SYSTEM}/mode/modelines.cpp)

# add_vga_program for DOS: each program with the whole system; the linker
# keeps only what a program uses.
set(DOS_SYSTEM_SOURCES ${DOS_MODE_SOURCES} ${DOS_COLOUR_SOURCES} ${DOS_MATH_SOURCES}
                       ${DOS_STAGE_SOURCES})
set(VGA_PLATFORM dos)
include(${VGA_ROOT}/cmake/vga_program.cmake)
