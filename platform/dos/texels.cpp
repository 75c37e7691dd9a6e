// The texels' loop that the texel runs of pc_target.h call (see there):
// one copy in the program, in a section of its own that the link drops
// where nothing calls it.
#include "pc.h"

namespace pc {

static_assert(offsetof(TEXELSTEPS, Row) == 0 && offsetof(TEXELSTEPS, Shade) == 12 &&
                  offsetof(TEXELSTEPS, DU) == 24 && offsetof(TEXELSTEPS, DV) == 28,
              "pc_texel_run reaches TexelRun's fields at these offsets");
__asm__(
        ".pushsection .text.pc_texel_run,\"ax\",@progbits\n"
        ".globl pc_texel_run\n"
        ".type pc_texel_run, @function\n"
        "pc_texel_run:\n"
        "addl $0x40004, %edi\n"
        "jc 2f\n"
        "1:\n"
        "movb (%ebx), %al\n"
        "addb _ZN2pc8TexelRunE+12, %al\n"
        "addw _ZN2pc8TexelRunE+28, %dx\n"
        "sbbl %ebp, %ebp\n"
        "addw _ZN2pc8TexelRunE+24, %cx\n"
        "adcl _ZN2pc8TexelRunE+4(,%ebp,4), %ebx\n"
        "movb (%ebx), %ah\n"
        "addb _ZN2pc8TexelRunE+12, %ah\n"
        "addw _ZN2pc8TexelRunE+28, %dx\n"
        "sbbl %ebp, %ebp\n"
        "addw _ZN2pc8TexelRunE+24, %cx\n"
        "adcl _ZN2pc8TexelRunE+4(,%ebp,4), %ebx\n"
        "movw %ax, %fs:(%di)\n"
        "movb (%ebx), %al\n"
        "addb _ZN2pc8TexelRunE+12, %al\n"
        "addw _ZN2pc8TexelRunE+28, %dx\n"
        "sbbl %ebp, %ebp\n"
        "addw _ZN2pc8TexelRunE+24, %cx\n"
        "adcl _ZN2pc8TexelRunE+4(,%ebp,4), %ebx\n"
        "movb (%ebx), %ah\n"
        "addb _ZN2pc8TexelRunE+12, %ah\n"
        "addw _ZN2pc8TexelRunE+28, %dx\n"
        "sbbl %ebp, %ebp\n"
        "addw _ZN2pc8TexelRunE+24, %cx\n"
        "adcl _ZN2pc8TexelRunE+4(,%ebp,4), %ebx\n"
        "movw %ax, %fs:2(%di)\n"
        "addl $0x40004, %edi\n"
        "jnc 1b\n"
        "2:\n"
        "testl $0x20000, %edi\n"
        "jnz 3f\n"
        "movb (%ebx), %al\n"
        "addb _ZN2pc8TexelRunE+12, %al\n"
        "addw _ZN2pc8TexelRunE+28, %dx\n"
        "sbbl %ebp, %ebp\n"
        "addw _ZN2pc8TexelRunE+24, %cx\n"
        "adcl _ZN2pc8TexelRunE+4(,%ebp,4), %ebx\n"
        "movb (%ebx), %ah\n"
        "addb _ZN2pc8TexelRunE+12, %ah\n"
        "addw _ZN2pc8TexelRunE+28, %dx\n"
        "sbbl %ebp, %ebp\n"
        "addw _ZN2pc8TexelRunE+24, %cx\n"
        "adcl _ZN2pc8TexelRunE+4(,%ebp,4), %ebx\n"
        "movw %ax, %fs:(%di)\n"
        "addw $2, %di\n"
        "3:\n"
        "testl $0x10000, %edi\n"
        "jnz 4f\n"
        "movb (%ebx), %al\n"
        "addb _ZN2pc8TexelRunE+12, %al\n"
        "movb %al, %fs:(%di)\n"
        "4:\n"
        "retl\n"
        ".size pc_texel_run, .-pc_texel_run\n"
        ".popsection\n");

// TexelRun's definition in this file too, for the routine's references.
TEXELSTEPS *TexelRunOf();
TEXELSTEPS *TexelRunOf() { return &TexelRun; }

} // namespace pc
