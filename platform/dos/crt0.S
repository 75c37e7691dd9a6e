// Entry of a .COM program. DOS loads the image at offset 0x100 of one
// segment, with CS = DS = ES = SS = that segment (the program segment
// prefix occupies 0 to 0xFF) and SP near the top of the segment. Only the
// low halves of the 32-bit registers are defined.
#define DOS_FAULT_STACK 1024
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // The compiled code addresses its stack through ESP and EBP: their
        // upper halves must be zero before any of it runs.
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        // Clear .bss, which the image does not contain.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   DosStart
        // main(argc, argv), from the command tail (start.cpp); its result
        // becomes the exit status.
        pushl   $DosArgv
        pushl   DosArgc
        calll   main
        pushl   %eax
        calll   DosExit
        // DosExit does not return.
1:      hlt
        jmp     1b

// Floating-point fault, IRQ 13 on an AT-class machine (interrupt 75h): the
// coprocessor reports an unmasked exception when the next floating-point
// instruction after the faulting one runs. The segment registers are set
// again in case the fault came in while they held another segment.
        .globl  DosFpuInterrupt
DosFpuInterrupt:
        cli
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $DosFaultStack+DOS_FAULT_STACK, %esp
        xorl    %ebp, %ebp
        sti
        cld
        calll   DosFpuFault
2:      hlt
        jmp     2b

// Ctrl-C during a DOS call: put back the interrupt vectors the program
// took, then hand over to DOS's own handler, which ends the program.
        .globl  DosBreakInterrupt
DosBreakInterrupt:
        pushal
        pushw   %ds
        pushw   %es
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp
        calll   DosRestoreVectors
        popw    %es
        popw    %ds
        popal
        ljmp    *%cs:DosOldBreak
