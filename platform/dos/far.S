// pc::FarFill on DOS (pc_target.h): a block of a segment filled with one
// byte. Called with AL = the byte, DX = the segment, DI = the offset, CX =
// the count; it returns with CX = 0, DI past the block and EAX changed,
// every other register as it was (so the call costs its caller no more
// registers than the string instruction it stands for).
//
// A block of FILL_WHOLE bytes or more is stored as the bytes up to a
// doubleword boundary, then doublewords, then the bytes left: the same
// bytes in address order, in a quarter of the iterations (DOSBox at fixed
// cycles charges one cycle an iteration of a string instruction, whatever
// its width). An aligned doubleword never crosses the segment's end, so a
// block that wraps at 0xFFFF wraps as byte stores do. Below FILL_WHOLE the
// split's own instructions would cost more than the iterations it saves:
// the block is the first run alone (FarFill, pc_target.h, stores such a
// block itself and calls this only from FILL_WHOLE bytes on). The three runs are always made (a run
// of none costs a cycle), so that ES is loaded just before the stores.
// 16-bit code: DI and CX are the 16-bit registers, DI wraps within the
// segment.
#define FILL_WHOLE 24

        .code16
        .section .text.DosFarFill, "ax"
        .globl  DosFarFill
DosFarFill:
        pushw   %bx
        pushw   %si
        pushw   %es
        movb    %al, %ah
        movw    %ax, %si
        shll    $16, %eax
        movw    %si, %ax                // EAX: the byte four times
        xorw    %bx, %bx                // doublewords
        xorw    %si, %si                // bytes after them
        cmpw    $FILL_WHOLE, %cx
        jb      1f
        movw    %cx, %bx
        movw    %di, %cx
        negw    %cx
        andw    $3, %cx                 // bytes up to the boundary
        subw    %cx, %bx
        movw    %bx, %si
        andw    $3, %si
        shrw    $2, %bx
1:      movw    %dx, %es
        rep stosb
        movw    %bx, %cx
        rep stosl
        movw    %si, %cx
        rep stosb
        popw    %es
        popw    %si
        popw    %bx
        retl
