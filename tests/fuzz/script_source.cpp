// Compiles the input. Whatever the compiler makes must survive its file and be accepted by the machine.
#include "base/panic.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/vm/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kovra::zyl;
    if (const auto program = compiler::compile(base::as_text({data, size})))
        base::ensure(code::decode(code::encode(*program)).and_then(vm::load).has_value(), "compiled code was refused");
    return 0;
}
