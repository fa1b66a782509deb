// The two places where a program touches the processor directly: its entry, and the `syscall` instruction.
#include "user/src/process.h"

using Constructor = void (*)();
extern "C" const Constructor __init_array_start[], __init_array_end[];

extern "C" [[noreturn, gnu::force_align_arg_pointer]] void _start(size_t count, const abi::Argument* records) {
    for (const Constructor construct : std::span{__init_array_start, __init_array_end})
        construct();

    const std::vector<std::string> texts = kovra::process::collect_args({records, count});
    kovra::process::exit(kovra::main(std::vector<std::string_view>(texts.begin(), texts.end())));
}

int64_t kovra::sys::raw(Call number, const Words& words) {
    auto result = static_cast<int64_t>(number);
    register uint64_t fourth asm("r10") = words[3];
    asm volatile("syscall"
                 : "+a"(result)
                 : "D"(words[0]), "S"(words[1]), "d"(words[2]), "r"(fourth)
                 : "rcx", "r11", "memory");
    return result;
}
