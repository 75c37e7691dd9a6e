// Entry of a .COM program. DOS loads the image at offset 0x100 of one
// segment, with CS = DS = ES = SS = that segment (the program segment
// prefix occupies 0 to 0xFF) and SP near the top of the segment. Only the
// low halves of the 32-bit registers are defined.

// The entry of a fault that ends the program: the segment registers set
// again (the fault may come while they hold another segment), the stack
// pointer back where the program's stack began (DosStackTop: nothing on
// the stack is needed again, and wherever the fault came in, SP may be
// deep or on another stack), and into Handler, which does not return.
        .macro  FAULT_ENTRY Name, Handler
        .globl  \Name
\Name:
        cli
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    DosStackTop, %esp
        xorl    %ebp, %ebp
        sti
        cld
        calll   \Handler
1:      hlt
        jmp     1b
        .endm

        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cld
        // A 386 or later, found with 8086 instructions only: an 8086 keeps
        // FLAGS bits 12-15 set, a 286 in real mode keeps them clear.
        pushfw
        popw    %bx
        movw    %bx, %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      1f
        movw    %bx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %bx
        popfw
        testw   $0xF000, %ax
        jnz     2f
1:      movw    $0x4000, %ax            // to standard error, then status 1
        movw    $2, %bx
        movw    $NeedsA386End - NeedsA386, %cx
        movw    $NeedsA386, %dx
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21
2:
        // The compiled code addresses its stack through ESP and EBP: their
        // upper halves must be zero before any of it runs.
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        // Clear .bss, which the image does not contain (32-bit addresses,
        // as every string instruction of the program: see
        // tests/dos/strings.py).
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorb    %al, %al
        addr32 rep stosb
        movl    %esp, DosStackTop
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

        .section .rodata.start, "a"
NeedsA386:
        .ascii  "This program needs a 386 or later\r\n"
NeedsA386End:
        .section .text.start, "ax"

// Floating-point fault, IRQ 13 on an AT-class machine (interrupt 75h): the
// coprocessor reports an unmasked exception when the next floating-point
// instruction after the faulting one runs.
        FAULT_ENTRY DosFpuInterrupt, DosFpuFault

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

// Divide overflow (interrupt 00h): as a floating-point fault, on a fresh
// stack; the program ends there (DosDivideFault), its vectors put back and
// its extended memory freed before DOS sees the end.
        FAULT_ENTRY DosDivideInterrupt, DosDivideFault

// int 21h while the program holds memory beyond its segment: function 4Ch
// called directly (not through dos::Exit) gives it back first, with the
// vectors; every call then goes on to DOS.
        .globl  DosDosInterrupt
DosDosInterrupt:
        cmpb    $0x4C, %ah
        jne     1f
        pushal
        pushw   %ds
        pushw   %es
        movw    %cs, %bx
        movw    %bx, %ds
        movw    %bx, %es
        movzwl  %sp, %esp
        calll   DosRestoreVectors
        popw    %es
        popw    %ds
        popal
1:      ljmp    *%cs:DosOldDos

// DosFlat: raises the limits of DS, ES, FS, GS and SS to 4 GiB and keeps
// their values ("flat real mode"): a moment in protected mode loads each
// with the flat data descriptor of DosGdt, and back in real mode each gets
// its own value again, which sets the base but leaves the limit. Nothing
// may touch memory while DS and SS hold the selector (base 0); interrupts
// are off. The caller has made sure that the CPU is in real mode.
        .globl  DosFlat
DosFlat:
        pushfl
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %ss, %dx
        cli
        lgdtl   %cs:DosGdtr
        movl    %cr0, %eax
        orb     $1, %al
        movl    %eax, %cr0
        jmp     1f
1:      movw    $8, %bx
        movw    %bx, %ds
        movw    %bx, %es
        movw    %bx, %fs
        movw    %bx, %gs
        movw    %bx, %ss
        andb    $0xFE, %al
        movl    %eax, %cr0
        jmp     2f
2:      movw    %dx, %ss
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        popfl
        retl

// A BIOS service that enters protected mode (int 15h AH = 87h, a disk
// cache, the XMS driver's block move) leaves the segment limits at 64 KiB;
// the next access above them faults, as interrupt 0Dh (general protection,
// the data segments) or 0Ch (stack fault). In real mode those are also the
// vectors of IRQ 5 and IRQ 4: when the interrupt controller has that IRQ in
// service it is one, and goes to the handler that was there before;
// otherwise the limits are raised again and the faulting instruction runs
// once more.
        .globl  DosGpInterrupt
DosGpInterrupt:
        pushw   %ax
        movb    $0x0B, %al              // OCW3: read the in-service register
        outb    %al, $0x20
        inb     $0x20, %al
        testb   $0x20, %al
        popw    %ax
        jnz     1f
        incl    %cs:DosLimitFaults
        calll   DosFlat
        iret
1:      ljmp    *%cs:DosOldGp

        .globl  DosStackInterrupt
DosStackInterrupt:
        pushw   %ax
        movb    $0x0B, %al
        outb    %al, $0x20
        inb     $0x20, %al
        testb   $0x10, %al
        popw    %ax
        jnz     1f
        incl    %cs:DosLimitFaults
        calll   DosFlat
        iret
1:      ljmp    *%cs:DosOldStack
