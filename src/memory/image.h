// The parts of the kernel image, as kernel.ld lays them out. Each starts on a page.
#pragma once

namespace memory {

extern "C" const char text_start[], text_end[];
extern "C" const char rodata_start[], rodata_end[];
extern "C" const char data_start[], data_end[];
extern "C" const char boot_stack_bottom[], boot_stack_top[];

} // namespace memory
