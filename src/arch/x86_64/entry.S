// The ways into and out of the kernel: the first instruction, interrupts, system calls and the thread switch.
// The order of the pushes is that of `Frame` in frame.h.

#define PERCPU_KERNEL_STACK_TOP 8
#define PERCPU_USER_STACK 16
#define USER_DATA_SELECTOR 0x1B
#define USER_CODE_SELECTOR 0x23
#define FRAME_CS (18 * 8)
#define MSR_GS_BASE 0xC0000101

.macro push_registers
    .irp register, rax, rbx, rcx, rdx, rsi, rdi, rbp, r8, r9, r10, r11, r12, r13, r14, r15
        push %\register
    .endr
.endm

.macro pop_registers
    .irp register, r15, r14, r13, r12, r11, r10, r9, r8, rbp, rdi, rsi, rdx, rcx, rbx, rax
        pop %\register
    .endr
.endm

.text

// The loader jumps here.
.global _start
_start:
    mov $boot_stack_top, %rdi
    mov $kernel_start, %rsi
    // Falls through.

// [[noreturn]] void run_on_stack(uint64_t top, void (*function)())
.global run_on_stack
run_on_stack:
    mov %rdi, %rsp
    xor %ebp, %ebp
    call *%rsi
    ud2

// void switch_stacks(uint64_t* old_stack_pointer, uint64_t new_stack_pointer)
.global switch_stacks
switch_stacks:
    .irp register, rbp, rbx, r12, r13, r14, r15
        push %\register
    .endr
    mov %rsp, (%rdi)
    mov %rsi, %rsp
    .irp register, r15, r14, r13, r12, rbx, rbp
        pop %\register
    .endr
    ret

// One stub for each vector, 16 bytes apart. It evens out the error code, which only some exceptions push.
.balign 16
.global interrupt_stubs
interrupt_stubs:
.set vector, 0
.rept 256
    .balign 16
    .if !(vector == 8 || (vector >= 10 && vector <= 14) || vector == 17 || vector == 21 || vector == 29 || vector == 30)
        push $0
    .endif
    push $vector
    .if vector == 2 || vector == 8 || vector == 18
        jmp unmaskable_entry
    .else
        jmp interrupt_entry
    .endif
    .set vector, vector + 1
.endr

interrupt_entry:
    push_registers
    cld
    testb $3, FRAME_CS(%rsp)
    jz 1f
    swapgs
1:  mov %rsp, %rdi
    call interrupt_dispatch
    mov %rsp, %rdi
    // Falls through.

// [[noreturn]] void resume_frame(const Frame* frame)
.global resume_frame
resume_frame:
    mov %rdi, %rsp
    testb $3, FRAME_CS(%rsp)
    jz restore_and_return
    swapgs
restore_and_return:
    pop_registers
    add $16, %rsp
    iretq

// These can strike between `syscall` and its `swapgs`, so the GS base itself has to tell whose it is.
unmaskable_entry:
    push_registers
    cld
    mov $MSR_GS_BASE, %ecx
    rdmsr
    mov %edx, %ebx
    test %ebx, %ebx
    js 1f
    swapgs
1:  mov %rsp, %rdi
    call interrupt_dispatch
    test %ebx, %ebx
    js restore_and_return
    swapgs
    jmp restore_and_return

// `syscall` leaves the return address in rcx and the flags in r11, and turns interrupts off.
.global syscall_entry
syscall_entry:
    swapgs
    mov %rsp, %gs:PERCPU_USER_STACK
    mov %gs:PERCPU_KERNEL_STACK_TOP, %rsp
    push $USER_DATA_SELECTOR
    push %gs:PERCPU_USER_STACK
    push %r11
    push $USER_CODE_SELECTOR
    push %rcx
    sub $16, %rsp // no vector, no error code
    push_registers
    xor %ebp, %ebp
    mov %rsp, %rdi
    sti
    call syscall_dispatch
    cli
    pop_registers
    mov 16(%rsp), %rcx
    mov 32(%rsp), %r11
    mov 40(%rsp), %rsp
    swapgs
    sysretq

.section .note.GNU-stack, "", @progbits
