// From a system call's registers to its handler.
#include "arch/x86_64/frame.h"

namespace kernel::syscall {

extern "C" void syscall_dispatch(arch::x86_64::Frame& frame) {
    constexpr int64_t NO_SUCH_CALL = -38;
    frame.rax = NO_SUCH_CALL;
}

} // namespace kernel::syscall
