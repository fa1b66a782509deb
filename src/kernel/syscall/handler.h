// Turns an ordinary function into a row of the system-call table. Its parameters say how the argument registers are to
// be read: an integer or an enumeration takes one (cut to its width), the types of user_memory.h one or two, and a
// `Frame&` none.
#pragma once

#include <array>
#include <bit>
#include <tuple>

#include "arch/x86_64/frame.h"
#include "kernel/syscall/user_memory.h"

namespace kernel::syscall {

using arch::x86_64::Frame;
using Handler = int64_t (*)(Frame&);

class ArgumentReader {
public:
    static constexpr size_t WORD_COUNT = 4;

    template <typename T>
    static constexpr size_t WORDS_OF = std::is_reference_v<T> ? 0 : (sizeof(T) + 7) / 8;

    explicit ArgumentReader(Frame& frame) : frame_(frame), words_{frame.rdi, frame.rsi, frame.rdx, frame.r10} {}

    template <typename T>
    T take() {
        if constexpr (std::is_same_v<T, Frame&>)
            return frame_;
        else if constexpr (std::is_scalar_v<T>)
            return static_cast<T>(next());
        else if constexpr (WORDS_OF<T> == 1)
            return T{next()};
        else
            return T{next(), next()};
    }

private:
    uint64_t next() { return words_[taken_++]; }

    Frame& frame_;
    std::array<uint64_t, WORD_COUNT> words_;
    size_t taken_ = 0;
};

template <typename... Parameters>
int64_t call_with_registers(SysResult (*function)(Parameters...), Frame& frame) {
    static_assert((ArgumentReader::WORDS_OF<Parameters> + ... + 0) <= ArgumentReader::WORD_COUNT);

    // Braces, unlike the parentheses of a call, evaluate from left to right.
    [[maybe_unused]] ArgumentReader reader{frame};
    const SysResult result = std::apply(function, std::tuple<Parameters...>{reader.take<Parameters>()...});
    return result ? *result : std::to_underlying(result.error());
}

template <auto FUNCTION>
constexpr Handler HANDLER = [](Frame& frame) { return call_with_registers(FUNCTION, frame); };

} // namespace kernel::syscall
