// What the loader finds out about stack bytecode before it translates it.
#pragma once

#include "user/src/zyl/code.h"

namespace kovra::zyl::vm {

// Whether every index lies inside its table and every value that is made fits its type.
bool operands_are_valid(const code::Program& program);

constexpr bool jumps(code::Op op) {
    return op == code::Op::Jump || op == code::Op::JumpIf || op == code::Op::JumpIfNot || op == code::Op::IterNext;
}

struct Flow {
    struct Place {
        bool reached = false;
        bool is_target = false; // of a jump
        uint32_t depth = 0;     // of the stack, on arrival
    };

    std::vector<Place> places; // one for each instruction, and one for the end, where the function returns unit
    uint32_t max_depth = 0;
};

// Removes detours from the code and proves the depth of the stack at each instruction that is left.
// With `always_share`, the program has no value that a plain read would copy.
std::optional<Flow> prepare(code::Func& func, bool always_share);

} // namespace kovra::zyl::vm
