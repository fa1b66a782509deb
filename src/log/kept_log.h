// What the boot log keeps of what was logged: the kernel's own lines; apart from them the records of sign-ins and
// rights (failed sign-ins, sudo, accounts); and a share for each user, which takes his programs' lines and every line
// that the kernel writes on a program's behalf (its crash, its settings, its wallpaper's path). So nothing that a user
// can cause pushes out the kernel's lines, the records or another user's lines.
// Needs no heap to take a kernel line; the caller holds the serial port's lock around every call.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline namespace kovra_os {
namespace log {

class KeptLog {
public:
    static constexpr size_t KEPT_SIZE = 64 * 1024;     // the boot itself, kept for ever
    static constexpr size_t RECENT_SIZE = 256 * 1024;  // then the latest of the kernel's lines
    static constexpr size_t SHARES = 16;               // users whose lines are kept
    static constexpr size_t LINES_PER_SHARE = 48;      // each at most `LONGEST_USER_LINE`
    static constexpr size_t RECORD_LINES = 1024;       // sign-ins and rights, each a short line of the kernel's
    // A program's longest line (abi::MAX_LOG_BYTES) escaped, with the user and program before it; the kernel's lines
    // on a program's behalf are cut to it.
    static constexpr size_t LONGEST_USER_LINE = 4 * 1024 + 256;
    static constexpr size_t LONGEST_RECORD = 512; // a record's line is cut to it

    void append_kernel(std::string_view text);

    // A whole line charged to `uid`: his program's, or the kernel's on its behalf. Gives back what the caller frees
    // once the lock is free again.
    std::string append_program(uint32_t uid, std::string line);

    // A whole line of a sign-in or a right; gives back what to free, as `append_program` does.
    std::string append_record(std::string line);

    // Everything kept, in the order it was logged.
    std::vector<uint8_t> copy() const;

    // As much of the end of the kernel's own lines as fits, without the heap.
    std::string_view tail(std::span<char> space) const;

private:
    struct Line {
        uint64_t at = 0;       // how much the kernel had logged before it
        uint64_t order = 0;    // among the lines kept apart
        std::string text;
    };

    // The latest lines of one owner, oldest pushed out first. Each slot keeps room for the longest line, so that a
    // full ring holds the same memory whatever its lines are.
    template <size_t COUNT, size_t ROOM>
    struct Ring {
        uint64_t last_order = 0;
        size_t next = 0; // the slot that the next line takes, the oldest once all are full
        std::array<Line, COUNT> lines{};
    };

    struct Share {
        uint32_t uid = 0;
        bool used = false;
        Ring<LINES_PER_SHARE, LONGEST_USER_LINE> ring;
    };

    static size_t place_of(uint64_t offset) {
        return offset < KEPT_SIZE ? offset : KEPT_SIZE + (offset - KEPT_SIZE) % RECENT_SIZE;
    }

    Share& share_of(uint32_t uid);

    template <size_t COUNT, size_t ROOM>
    std::string push(Ring<COUNT, ROOM>& ring, std::string line);

    std::array<uint8_t, KEPT_SIZE + RECENT_SIZE> bytes_{};
    uint64_t written_ = 0;
    uint64_t apart_written_ = 0;
    std::array<Share, SHARES> shares_{};
    Ring<RECORD_LINES, LONGEST_RECORD> records_{};
};

} // namespace log
} // namespace kovra_os
