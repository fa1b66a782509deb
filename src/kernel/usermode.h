// Five tiny programs built into the kernel, which show that user mode works without any disk.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kernel/initcall.h"
#include "sched/process.h"

namespace kernel::usermode {

struct Program {
    std::string_view name;
    std::string_view description;
    const uint8_t* code;
    const uint8_t* code_end;
};

extern const std::array<Program, 5> PROGRAMS;

// Null when there is none of that name.
const Program* find(std::string_view name);

// The program runs as `users::effective_uid`.
base::Result<sched::process::Started> spawn(const Program& program);

// Waits for it, and gives its exit status.
base::Result<int64_t> run(const Program& program);

initcall::Result init(initcall::Detail& detail);

} // namespace kernel::usermode
