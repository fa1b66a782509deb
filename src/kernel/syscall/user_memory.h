// Addresses that a program passed. They are not pointers: they cannot be followed, only copied from or to, each in its
// own direction, and a bad one gives `BadAddress`. As parameters of a handler they decode themselves.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <type_traits>

#include "abi/syscall.h"
#include "base/buffer.h"
#include "base/bytes.h"
#include "base/try.h"

namespace kernel::syscall {

using abi::Errno;

template <typename T>
using Result = std::expected<T, Errno>;

using SysResult = Result<int64_t>;

// Padding would carry kernel bytes out to the program.
template <typename T>
concept Record = std::has_unique_object_representations_v<T>;

// A copy that fails has changed nothing.
Result<void> copy_from_user(base::MutableBytes target, uint64_t address);
Result<void> copy_to_user(uint64_t address, base::Bytes source);

// One word: the address of records to read.
template <Record T>
struct UserIn {
    uint64_t address;

    Result<void> read_into(std::span<T> records) const {
        return copy_from_user({reinterpret_cast<uint8_t*>(records.data()), records.size_bytes()}, address);
    }

    Result<T> read() const {
        T record;
        TRY(read_into({&record, 1}));
        return record;
    }
};

// One word: the address of records to fill. Success is the result 0.
template <Record T>
struct UserOut {
    uint64_t address;

    SysResult write_all(std::span<const T> records) const {
        TRY(copy_to_user(address, {reinterpret_cast<const uint8_t*>(records.data()), records.size_bytes()}));
        return 0;
    }

    SysResult write(const T& record) const { return write_all({&record, 1}); }
};

// Two words: bytes to read.
struct UserBytes {
    uint64_t address;
    uint64_t length;

    // `NoMemory` when the kernel has no room for them.
    Result<base::Buffer<>> read() const;
};

// Two words: a text to read. Every read names its bound and the error of a longer text, and takes the text whole or
// not at all: nothing the kernel reads from a program is cut, so that no call acts on less than it was given and
// still succeeds.
struct UserText {
    uint64_t address;
    uint64_t length;

    // `longer` when it is longer than `bound`, `Invalid` when it is not UTF-8.
    Result<std::string> read(uint64_t bound, Errno longer = Errno::Invalid) const;

    // Whatever bytes it holds, each invalid sequence replaced by U+FFFD.
    Result<std::string> read_lossy(uint64_t bound, Errno longer = Errno::Invalid) const;

    // Whatever bytes it holds, as they are.
    Result<std::string> read_bytes(uint64_t bound, Errno longer = Errno::Invalid) const;
};

// Two words: room to write into.
struct UserBuffer {
    uint64_t address;
    uint64_t length;

    // For use before taking data that could not be put back.
    Result<void> check() const;

    // Copies as much as fits, and gives that count.
    SysResult write(base::Bytes bytes) const;

    // Copies the whole text and gives its length, or gives `OutOfRange` when it does not fit: a cut name or path
    // would be another.
    SysResult write_whole(std::string_view text) const;

    // Copies as much as fits, and gives the whole length, so that the program can ask again with more room.
    SysResult offer(std::string_view text) const;
};

} // namespace kernel::syscall
