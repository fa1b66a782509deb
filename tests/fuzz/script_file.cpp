// Decodes and loads the input as a .kovra file. Every step must stay inside its function's registers and its tables.
#include "base/panic.h"
#include "user/src/zyl/vm/image.h"

using namespace kovra::zyl;

namespace {

void check(const vm::Image& image, const vm::Step& step, int64_t registers) {
    const auto exists = [&](vm::Operand operand) {
        return operand < registers && -operand <= std::ssize(image.constants);
    };
    base::ensure(exists(step.left) && exists(step.right), "an operand does not exist");

    if (step.action == vm::Action::Unpack)
        base::ensure(step.result >= 0 && step.result + step.count <= registers, "parts go outside the frame");
    else if (step.count > 0)
        base::ensure(std::ranges::all_of(std::span(image.operands).subspan(step.position, step.count), exists),
                     "an argument does not exist");
    else
        base::ensure(step.result == 0 || exists(step.result), "a result goes outside the frame");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto image = code::decode({data, size}).and_then(vm::load);
    if (!image)
        return 0;

    size_t end = image->steps.size();
    for (auto routine = image->routines.rbegin(); routine != image->routines.rend(); end = routine++->first_step) {
        for (const vm::Step& step : std::span(image->steps).first(end).subspan(routine->first_step)) {
            check(*image, step, routine->registers);
            base::ensure(step.action < vm::Action::Jump || (step.index >= routine->first_step && step.index < end),
                         "a jump leaves its function");
        }
        const vm::Action last = image->steps[end - 1].action;
        base::ensure(last == vm::Action::Return || last == vm::Action::Panic || last == vm::Action::Jump,
                     "a function runs into the next");
    }
    return 0;
}
