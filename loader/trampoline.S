// The way into the kernel. Other processors wake here in real mode; the boot processor joins them in protected mode,
// which also undoes whatever paging mode the firmware used. %ebx holds the address of the trampoline's page throughout.
#include "loader/trampoline.h"

#define CR0_PROTECTED 0x00000011 // PE, ET
#define CR0_PAGED 0x80010011     // and WP, PG
#define CR4_PAE 0x20
#define CR4_PCIDE_BIT 17
#define MSR_APIC_BASE 0x1B
#define MSR_PAT 0x277
#define MSR_EFER 0xC0000080
#define JUMP_ADDRESS 16 // in abi::boot::Processor

    .text
    .globl leave_through, trampoline_start, trampoline_protected_mode, trampoline_long_mode, trampoline_end

leave_through:
    cli
    cld
    mov %ecx, %ebx
    mov %cr4, %rax
    btr $CR4_PCIDE_BIT, %rax // paging cannot be switched off with it
    mov %rax, %cr4
    lgdt GDT_LOW(%rbx)
    mov PROTECTED_MODE(%rbx), %eax
    push $CODE_32
    push %rax
    lretq

    .code16
trampoline_start:
    cli
    cld
    mov %cs, %ax
    mov %ax, %ds
    movzwl %ax, %ebx
    shl $4, %ebx
    lgdtl GDT_LOW
    mov $CR0_PROTECTED, %eax
    mov %eax, %cr0
    ljmpl *PROTECTED_MODE

    .code32
trampoline_protected_mode:
    mov $DATA_32, %eax
    mov %eax, %ds
    mov $CR0_PROTECTED, %eax
    mov %eax, %cr0
    mov $CR4_PAE, %eax
    mov %eax, %cr4
    mov TRANSITION_ROOT(%ebx), %eax
    mov %eax, %cr3
    mov $MSR_EFER, %ecx
    mov EFER_VALUE(%ebx), %eax
    xor %edx, %edx
    wrmsr
    mov $CR0_PAGED, %eax
    mov %eax, %cr0
    ljmp *LONG_MODE(%ebx)

    .code64
trampoline_long_mode:
    mov %ebx, %ebx
    mov DIRECT_MAP_OFFSET(%rbx), %rcx
    add %rcx, %rbx
    lea .Lin_direct_map(%rip), %rax
    add %rcx, %rax
    jmp *%rax

.Lin_direct_map:
    lgdt GDT_HIGH(%rbx)
    mov $DATA_64, %eax
    .irp segment, ds, es, ss, fs, gs
    mov %eax, %\segment
    .endr

    mov $MSR_PAT, %ecx
    mov $0x00070406, %eax // write-back, write-through, uncached-minus, uncached
    mov $0x00070105, %edx // write-protected, write-combining, uncached-minus, uncached
    wrmsr
    mov KERNEL_ROOT(%rbx), %rax
    mov %rax, %cr3

    mov STACK_TOP(%rbx), %rsp
    mov KERNEL_ENTRY(%rbx), %rsi
    mov PROCESSOR_RECORD(%rbx), %rdi
    test %rdi, %rdi
    jz .Lenter

    mov $MSR_APIC_BASE, %ecx
    rdmsr
    or APIC_BASE_BITS(%rbx), %eax
    wrmsr
    movq $0, PROCESSOR_RECORD(%rbx)
.Lparked:
    pause
    mov JUMP_ADDRESS(%rdi), %rsi
    test %rsi, %rsi
    jz .Lparked

.Lenter:
    push $0 // a return address that ends every backtrace
    push %rsi
    .irp register, eax, ebx, ecx, edx, esi, ebp, r8d, r9d, r10d, r11d, r12d, r13d, r14d, r15d
    xor %\register, %\register
    .endr
    ret
trampoline_end:
