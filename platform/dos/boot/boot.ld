/* The boot sector and the loader: flat binaries, code and data together.
   The boot sector runs at 0000:7C00, the loader at 1000:0000. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
SECTIONS
{
  . = BOOT_ORIGIN;
  .text : { KEEP(*(.text.start)) *(.text .text.*) *(.rodata .rodata.*) *(.data .data.*) }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu*) }
}
