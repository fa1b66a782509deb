// The build machine's stack is large already, and the sanitizers would lose track of another.
#include "user/src/large_stack.h"

void kovra::on_large_stack(base::FunctionRef<void()> work) {
    work();
}
