/* A .COM program: one segment, the image loaded at offset 0x100 after the
   program segment prefix. Code, constants and data share the segment with
   .bss, the heap and the stack, so that CS = DS = ES = SS throughout. */
ENTRY(_start)

SECTIONS
{
  DosPsp = 0;
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text.unlikely .text.unlikely.*)
    *(.text.startup .text.startup.*)
    *(.text.exit .text.exit.*)
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .fini_array : {
    __fini_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.fini_array.*)))
    KEEP(*(.fini_array))
    __fini_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu*) }

  /* DOS loads at most 0xFF00 bytes of image; the stack needs its reserve
     of 5 KiB above .bss (start.cpp checks it at run time, with the stack
     DOS gave; make dos-stack measures its use). The heap lies beyond the
     segment (memory.cpp); what is left of the segment between .bss and
     the stack's reserve is the heap's too, and under a memory manager the
     whole of it: WALK.COM, the largest program, leaves 1.1 KiB there,
     WIREDEMO.COM 4.3 KiB. */
  ASSERT(__image_end <= 0x10000, "the program does not fit a .COM image")
  ASSERT(__bss_end <= 0xEC00, "code and data leave no room for the stack")
}
