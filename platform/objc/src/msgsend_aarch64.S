// objc_msgSend for AArch64 (AAPCS64), over the GNU runtime's objc_msg_lookup.
//
// Design: the same as on x86-64. Save every register that can carry an argument, ask the runtime for
// the method's IMP, restore them and tail-branch to the IMP, so the method runs with the caller's link
// register: its answer goes straight back, and an exception it throws unwinds straight into the caller.
// Frame while the lookup runs (224 bytes, sp 16-byte aligned throughout):
//
//     sp+0      x29 x30          (frame record)
//     sp+16     x0 .. x7         (receiver, selector, arguments)
//     sp+80     x8               (indirect result location; so struct answers in memory work too)
//     sp+96     q0 .. q7         (floating-point and vector arguments)
//
// The CFI describes the frame at every instruction, so an exception thrown during the lookup (from a
// +initialize, or from the forwarding hook) unwinds through the trampoline too.

        .text
        .globl  objc_msgSend
        .type   objc_msgSend, %function
        .p2align 4

// void objc_msgSend(void), called as  ret (*)(id receiver, SEL op, args...)
//   on entry: x0 receiver, x1 selector, x2-x7 q0-q7 and the stack: the method's arguments,
//             x8: where to put a struct answer returned in memory
//   returns:  whatever the method returns; for a nil receiver, zero in x0, x1 and q0-q3
objc_msgSend:
        .cfi_startproc
        cbz     x0, .Lnil_receiver          // nil receiver: no method runs

        stp     x29, x30, [sp, #-224]!      // frame record and room for the arguments
        .cfi_def_cfa_offset 224
        .cfi_offset x29, -224
        .cfi_offset x30, -216
        mov     x29, sp

        stp     x0, x1, [sp, #16]           // receiver and selector
        stp     x2, x3, [sp, #32]           // integer arguments
        stp     x4, x5, [sp, #48]
        stp     x6, x7, [sp, #64]
        str     x8, [sp, #80]               // indirect result location
        stp     q0, q1, [sp, #96]           // floating-point and vector arguments
        stp     q2, q3, [sp, #128]
        stp     q4, q5, [sp, #160]
        stp     q6, q7, [sp, #192]

        bl      objc_msg_lookup             // x0 = IMP for (x0, x1); never null
        mov     x16, x0                     // x16 (IP0): scratch, not an argument register

        ldp     q6, q7, [sp, #192]          // restore the arguments
        ldp     q4, q5, [sp, #160]
        ldp     q2, q3, [sp, #128]
        ldp     q0, q1, [sp, #96]
        ldr     x8, [sp, #80]
        ldp     x6, x7, [sp, #64]
        ldp     x4, x5, [sp, #48]
        ldp     x2, x3, [sp, #32]
        ldp     x0, x1, [sp, #16]

        ldp     x29, x30, [sp], #224        // back to the caller's frame and link register
        .cfi_def_cfa_offset 0
        .cfi_restore x29
        .cfi_restore x30
        br      x16                         // tail call: the method returns to our caller

.Lnil_receiver:                             // (the CFI state here is the entry state again)
        mov     x0, #0                      // integer and pointer answers
        mov     x1, #0                      // second half of a two-register struct
        movi    v0.2d, #0                   // floating-point, vector and HFA answers
        movi    v1.2d, #0
        movi    v2.2d, #0
        movi    v3.2d, #0
        ret
        .cfi_endproc
        .size   objc_msgSend, .-objc_msgSend

        .section .note.GNU-stack,"",%progbits
