/* The kernel image: code, constants and data on pages of their own, and the boot thread's stack above a guard gap. */
ENTRY(_start)

PHDRS {
    text PT_LOAD FLAGS(5);
    rodata PT_LOAD FLAGS(4);
    data PT_LOAD FLAGS(6);
}

SECTIONS {
    . = 0xffffffff80000000;

    .text : {
        text_start = .;
        *(.text .text.*)
        text_end = .;
    } :text

    .rodata : ALIGN(4K) {
        rodata_start = .;
        *(.rodata .rodata.*)
    } :rodata

    .initcalls : {
        initcalls_start = .;
        KEEP(*(.initcalls))
        KEEP(*(.initcalls.*))
        initcalls_end = .;
    } :rodata

    .init_array : {
        constructors_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        constructors_end = .;
    } :rodata

    .got : { *(.got .got.*) } :rodata
    rodata_end = .;

    .data : ALIGN(4K) {
        data_start = .;
        KEEP(*(.boot_requests))
        *(.data .data.*)
    } :data

    .bss : {
        *(.bss .bss.* COMMON)
        data_end = .;

        . = ALIGN(4K) + 16K;
        boot_stack_bottom = .;
        . += 128K;
        boot_stack_top = .;
    } :data

    /DISCARD/ : { *(.eh_frame .eh_frame_hdr .note .note.* .comment) }
}

ASSERT(text_end <= 0xffffffff84000000, "the watchdog recognises code addresses only in the first 64 MiB")
