#include "user/src/large_stack.h"

#include "base/math.h"
#include "base/panic.h"
#include "user/src/sys.h"

namespace kovra {
namespace {

constexpr uint64_t STACK_BYTES = 4 * base::MIB;

using Work = base::FunctionRef<void()>;

[[gnu::naked]] void call_on_stack(Work* /* work */, void (* /* run */)(Work*), uint64_t /* stack_top */) {
    asm(R"(
        push %rbp
        mov %rsp, %rbp
        mov %rdx, %rsp
        call *%rsi
        leave
        ret
    )");
}

} // namespace

void on_large_stack(Work work) {
    const auto stack = sys::call(sys::Call::Mmap, STACK_BYTES);
    if (!stack)
        base::panic("memory allocation of {} bytes failed", STACK_BYTES);
    call_on_stack(&work, [](Work* moved) { (*moved)(); }, *stack + STACK_BYTES);
}

} // namespace kovra
