// Boot sector of a program image (a 1.44 MB floppy). The BIOS loads it at
// 0000:7C00 with DL = the drive it booted from. It reads the loader and the
// files behind it (sectors 1 to the end of the reserved area) to 1000:0000,
// one sector at a time, and jumps there with DL unchanged.
//
// The sector starts as a FAT12 boot sector does, with the parameter block of
// a 1.44 MB disk: BIOSes that boot a USB stick as a floppy read it and some
// write into it. The image is an empty FAT12 volume whose reserved sectors
// hold the loader and files, so any system that looks at the disk sees an
// intact one.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        jmp     start
        nop
        .ascii  "VGADEMO "              // OEM name
BytesPerSector:     .word 512
SectorsPerCluster:  .byte 1
ReservedSectors:    .word 1             // the image builder sets 1 + the payload's sectors
NumberOfFats:       .byte 2
RootEntries:        .word 224
TotalSectors:       .word 2880
Media:              .byte 0xF0
SectorsPerFat:      .word 9
SectorsPerTrack:    .word 18
Heads:              .word 2
HiddenSectors:      .long 0
TotalSectors32:     .long 0
Drive:              .byte 0
                    .byte 0
BootSignature:      .byte 0x29
VolumeId:           .long 0x19920101
VolumeLabel:        .ascii "VGADEMO    "
FileSystem:         .ascii "FAT12   "

#define LOAD_SEGMENT 0x1000

start:
        cli
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %ax, %ss
        movw    $0x7C00, %sp
        sti
        cld
        // Some BIOSes enter at 07C0:0000: run at 0000:7C00 from here on.
        ljmp    $0, $1f
1:      movb    %dl, Drive
        movw    $Loading, %si
        call    Print
        movw    ReservedSectors, %cx
        decw    %cx
        jz      NoLoader
        movw    $LOAD_SEGMENT, %ax
        movw    %ax, %es
        movw    $1, %ax                 // the first sector after this one
Next:
        pushw   %ax
        pushw   %cx
        call    ReadSector
        popw    %cx
        popw    %ax
        incw    %ax
        movw    %es, %dx
        addw    $512 / 16, %dx
        movw    %dx, %es
        loop    Next
        movw    $Done, %si
        call    Print
        movb    Drive, %dl
        ljmp    $LOAD_SEGMENT, $0

// Reads sector AX (counted from 0) to ES:0000, with three tries.
ReadSector:
        xorw    %dx, %dx
        divw    SectorsPerTrack         // AX = track, DX = sector in the track
        movb    %dl, %cl
        incb    %cl                     // sectors count from 1
        xorw    %dx, %dx
        divw    Heads                   // AX = cylinder, DX = head
        movb    %al, %ch
        shlb    $6, %ah
        orb     %ah, %cl                // cylinder bits 8-9 in CL bits 6-7
        movb    %dl, %dh
        movb    Drive, %dl
        movw    $3, %di
Try:
        xorw    %bx, %bx
        movw    $0x0201, %ax            // read one sector to ES:BX
        pushw   %di
        int     $0x13
        popw    %di
        jnc     Read
        xorb    %ah, %ah                // reset the drive and try again
        int     $0x13
        decw    %di
        jnz     Try
        movw    $ReadError, %si
        jmp     Fail
Read:   ret

NoLoader:
        movw    $Empty, %si
Fail:
        call    Print
        movw    $PressKey, %si
        call    Print
        xorb    %ah, %ah
        int     $0x16
        int     $0x19                   // boot again

// Prints the text at DS:SI (ending in 0) with the BIOS teletype.
Print:
        lodsb
        testb   %al, %al
        jz      1f
        movb    $0x0E, %ah
        movw    $0x0007, %bx
        int     $0x10
        jmp     Print
1:      ret

Loading:   .asciz "Loading"
Done:      .asciz "\r\n"
ReadError: .asciz "\r\nDisk read error."
Empty:     .asciz "\r\nThis image holds no loader."
PressKey:  .asciz " Press a key to try again.\r\n"

        .org    510
        .byte   0x55, 0xAA
