// Register-level probes of objc_msgSend on x86-64, for msgsend_registers_x86_64_test.cpp.
//
// A C++ caller cannot choose what sits in each register at a call, nor see what a method finds there,
// so both ends are written here: probe_send_with_registers loads every argument register from a table
// and sends; probe_record_registers, installed as a method, stores what it finds. The layouts are
// ArgumentRegisters, MessageFrame and ReturnRegisters in the test, which checks the offsets.

        .text

// void probe_send_with_registers(const ArgumentRegisters *values)
//   loads rdi rsi rdx rcx r8 r9 rax r10 (offsets 0..56) and xmm0-7 (64..176) from *values, calls
//   objc_msgSend, and records in probe_frame where its call stood (rsp, return address).
        .globl  probe_send_with_registers
        .hidden probe_send_with_registers
        .type   probe_send_with_registers, @function
        .p2align 4
probe_send_with_registers:
        .cfi_startproc
        pushq   %rbp                        // keeps rsp 16-byte aligned at the call below
        .cfi_def_cfa_offset 16
        .cfi_offset %rbp, -16
        movq    %rsp, %rbp
        .cfi_def_cfa_register %rbp

        movq    %rdi, %r11                  // r11: the table; objc_msgSend owes it nothing
        leaq    probe_frame(%rip), %rax
        movq    %rsp, 0(%rax)               // rsp at the call instruction
        leaq    .Lafter_send(%rip), %rcx
        movq    %rcx, 8(%rax)               // the return address the call will push

        movdqu  64(%r11), %xmm0
        movdqu  80(%r11), %xmm1
        movdqu  96(%r11), %xmm2
        movdqu  112(%r11), %xmm3
        movdqu  128(%r11), %xmm4
        movdqu  144(%r11), %xmm5
        movdqu  160(%r11), %xmm6
        movdqu  176(%r11), %xmm7
        movq    8(%r11), %rsi
        movq    16(%r11), %rdx
        movq    24(%r11), %rcx
        movq    32(%r11), %r8
        movq    40(%r11), %r9
        movq    48(%r11), %rax
        movq    56(%r11), %r10
        movq    0(%r11), %rdi
        call    *objc_msgSend@GOTPCREL(%rip) // through the GOT: no lazy-binding stub in between
.Lafter_send:
        leave
        .cfi_def_cfa %rsp, 8
        ret
        .cfi_endproc
        .size   probe_send_with_registers, .-probe_send_with_registers

// void probe_record_registers(id self, SEL op, ...), a method
//   stores every argument register into probe_registers_seen, and rsp and the return address it was
//   entered with into probe_frame (offsets 16 and 24).
        .globl  probe_record_registers
        .hidden probe_record_registers
        .type   probe_record_registers, @function
        .p2align 4
probe_record_registers:
        .cfi_startproc
        leaq    probe_registers_seen(%rip), %r11
        movq    %rdi, 0(%r11)
        movq    %rsi, 8(%r11)
        movq    %rdx, 16(%r11)
        movq    %rcx, 24(%r11)
        movq    %r8, 32(%r11)
        movq    %r9, 40(%r11)
        movq    %rax, 48(%r11)
        movq    %r10, 56(%r11)
        movdqu  %xmm0, 64(%r11)
        movdqu  %xmm1, 80(%r11)
        movdqu  %xmm2, 96(%r11)
        movdqu  %xmm3, 112(%r11)
        movdqu  %xmm4, 128(%r11)
        movdqu  %xmm5, 144(%r11)
        movdqu  %xmm6, 160(%r11)
        movdqu  %xmm7, 176(%r11)
        leaq    probe_frame(%rip), %r11
        movq    %rsp, 16(%r11)              // rsp on entry
        movq    (%rsp), %rax
        movq    %rax, 24(%r11)              // where this method will return to
        ret
        .cfi_endproc
        .size   probe_record_registers, .-probe_record_registers

// void probe_send_to_nil(SEL op, ReturnRegisters *answer)
//   fills rax, rdx, xmm0 and xmm1 with ones, sends op to nil, and stores those four registers as the
//   send left them into *answer (rax 0, rdx 8, xmm0 16, xmm1 32).
        .globl  probe_send_to_nil
        .hidden probe_send_to_nil
        .type   probe_send_to_nil, @function
        .p2align 4
probe_send_to_nil:
        .cfi_startproc
        pushq   %rbx                        // rbx keeps the answer pointer across the call
        .cfi_def_cfa_offset 16
        .cfi_offset %rbx, -16
        movq    %rsi, %rbx
        movq    %rdi, %rsi                  // the selector
        xorl    %edi, %edi                  // nil receiver
        movq    $-1, %rax
        movq    $-1, %rdx
        pcmpeqd %xmm0, %xmm0
        pcmpeqd %xmm1, %xmm1
        call    *objc_msgSend@GOTPCREL(%rip)
        movq    %rax, 0(%rbx)
        movq    %rdx, 8(%rbx)
        movdqu  %xmm0, 16(%rbx)
        movdqu  %xmm1, 32(%rbx)
        popq    %rbx
        .cfi_def_cfa_offset 8
        .cfi_restore %rbx
        ret
        .cfi_endproc
        .size   probe_send_to_nil, .-probe_send_to_nil

        .bss
        .p2align 4
        .globl  probe_registers_seen
        .hidden probe_registers_seen
        .type   probe_registers_seen, @object
probe_registers_seen:
        .zero   192
        .size   probe_registers_seen, 192

        .globl  probe_frame
        .hidden probe_frame
        .type   probe_frame, @object
probe_frame:
        .zero   32
        .size   probe_frame, 32

        .section .note.GNU-stack,"",@progbits
