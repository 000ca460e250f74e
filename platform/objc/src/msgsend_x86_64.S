// objc_msgSend for x86-64 (System V ABI), over the GNU runtime's objc_msg_lookup.
//
// Design: the trampoline must be invisible to the method it reaches. It saves every register that can
// carry an argument, asks the runtime for the method's IMP, restores them and tail-jumps to the IMP, so
// the method runs in the caller's frame with the caller's return address: its answer goes straight back,
// and an exception it throws unwinds straight into the caller. Frame while the lookup runs:
//
//     rbp+8     return address (the caller's)
//     rbp       saved rbp
//     rbp-64    rdi rsi rdx rcx r8 r9 rax r10   (rax: vector-register count of a variadic call;
//                                                r10: static chain)
//     rbp-192   xmm0 .. xmm7                    (16 bytes each)
//
// 8 + 8 + 64 + 128 = 208 bytes from the caller's call: rsp stays 16-byte aligned at the inner call.
// The CFI describes the frame at every instruction, so an exception thrown during the lookup (from a
// +initialize, or from the forwarding hook) unwinds through the trampoline too.
//
// Methods returning large structs in memory are not supported through objc_msgSend: with a hidden
// result pointer in rdi the receiver is in rsi, which this trampoline does not look at.

        .text
        .globl  objc_msgSend
        .type   objc_msgSend, @function
        .p2align 4

// void objc_msgSend(void), called as  ret (*)(id receiver, SEL op, args...)
//   on entry: rdi receiver, rsi selector, rdx rcx r8 r9 xmm0-7 and the stack: the method's arguments,
//             al: the number of vector registers used by a variadic call
//   returns:  whatever the method returns; for a nil receiver, zero in rax, rdx, xmm0 and xmm1
objc_msgSend:
        .cfi_startproc
        testq   %rdi, %rdi                  // nil receiver?
        jz      .Lnil_receiver              //   no method runs

        pushq   %rbp                        // frame for the lookup call
        .cfi_def_cfa_offset 16
        .cfi_offset %rbp, -16
        movq    %rsp, %rbp
        .cfi_def_cfa_register %rbp
        subq    $192, %rsp                  // room for 8 integer and 8 vector registers

        movq    %rdi, -8(%rbp)              // receiver
        movq    %rsi, -16(%rbp)             // selector
        movq    %rdx, -24(%rbp)             // argument 3
        movq    %rcx, -32(%rbp)             // argument 4
        movq    %r8,  -40(%rbp)             // argument 5
        movq    %r9,  -48(%rbp)             // argument 6
        movq    %rax, -56(%rbp)             // vector count of a variadic call
        movq    %r10, -64(%rbp)             // static chain
        movdqa  %xmm0, -80(%rbp)            // floating-point and vector arguments
        movdqa  %xmm1, -96(%rbp)
        movdqa  %xmm2, -112(%rbp)
        movdqa  %xmm3, -128(%rbp)
        movdqa  %xmm4, -144(%rbp)
        movdqa  %xmm5, -160(%rbp)
        movdqa  %xmm6, -176(%rbp)
        movdqa  %xmm7, -192(%rbp)

        call    objc_msg_lookup@PLT         // rax = IMP for (rdi, rsi); never null
        movq    %rax, %r11                  // r11: scratch, not an argument register

        movdqa  -192(%rbp), %xmm7           // restore the arguments
        movdqa  -176(%rbp), %xmm6
        movdqa  -160(%rbp), %xmm5
        movdqa  -144(%rbp), %xmm4
        movdqa  -128(%rbp), %xmm3
        movdqa  -112(%rbp), %xmm2
        movdqa  -96(%rbp), %xmm1
        movdqa  -80(%rbp), %xmm0
        movq    -64(%rbp), %r10
        movq    -56(%rbp), %rax
        movq    -48(%rbp), %r9
        movq    -40(%rbp), %r8
        movq    -32(%rbp), %rcx
        movq    -24(%rbp), %rdx
        movq    -16(%rbp), %rsi
        movq    -8(%rbp), %rdi

        leave                               // back to the caller's stack
        .cfi_def_cfa %rsp, 8
        .cfi_restore %rbp
        jmp     *%r11                       // tail call: the method returns to our caller

.Lnil_receiver:
                                            // (the CFI state here is the entry state again)
        xorl    %eax, %eax                  // integer and pointer answers
        xorl    %edx, %edx                  // second half of a two-register struct
        xorps   %xmm0, %xmm0                // float, double and vector answers
        xorps   %xmm1, %xmm1                // second half of a two-register struct
        ret
        .cfi_endproc
        .size   objc_msgSend, .-objc_msgSend

        .section .note.GNU-stack,"",@progbits
