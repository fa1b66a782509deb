// The built-in programs of usermode.h. To the kernel they are data: each is copied into a process and ends where the
// next begins.

#define CALL_EXIT 0
#define CALL_WRITE 1
#define CALL_UPTIME 3
#define CALL_SLEEP 4
#define CALL_GETPID 6
#define STANDARD_OUTPUT 1

.macro kernel_call number, argument=$0
    mov $\number, %eax
    mov \argument, %edi
    syscall
.endm

.macro program name
.global \name
\name:
.endm

.section .rodata.usermode_programs, "a"

// Exits with 1 when a call gives an answer that cannot be right.
program hello_program
    lea greeting(%rip), %rsi
    mov $(greeting_end - greeting), %edx
    kernel_call CALL_WRITE, $STANDARD_OUTPUT
    cmp %rdx, %rax
    jne 1f

    kernel_call CALL_UPTIME
    mov %rax, %rbx
    kernel_call CALL_SLEEP, $2
    kernel_call CALL_UPTIME
    cmp %rbx, %rax
    jle 1f

    kernel_call CALL_GETPID
    test %rax, %rax
    jle 1f
    kernel_call CALL_EXIT, $42
1:  kernel_call CALL_EXIT, $1
greeting:
    .ascii "hello from ring 3\n"
greeting_end:

program fault_program
    movabs 0xffffffff80000000, %rax
    kernel_call CALL_EXIT

program privileged_program
    cli
    kernel_call CALL_EXIT

program spin_program
1:  jmp 1b

// Its line, "tick 0\n", lives on the stack, where the digit can change.
program counter_program
    push tick_line(%rip)
    mov %rsp, %rsi
    mov $7, %edx
1:  incb 5(%rsi)
    kernel_call CALL_WRITE, $STANDARD_OUTPUT
    kernel_call CALL_SLEEP, $100
    cmpb $'5', 5(%rsi)
    jne 1b
    kernel_call CALL_EXIT, $5
tick_line:
    .asciz "tick 0\n"

program end_of_programs

.section .note.GNU-stack, "", @progbits
