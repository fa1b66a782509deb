// What the boot log keeps of what was logged: the kernel's own lines, and apart from them a share for each user whose
// programs log, so that no user's lines push out the kernel's (sign-ins, failed sudo attempts) or another user's.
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
    static constexpr size_t SHARES = 16;               // users whose programs' lines are kept
    static constexpr size_t LINES_PER_SHARE = 48;      // each at most abi::MAX_LOG_BYTES and a prefix

    void append_kernel(std::string_view text);

    // A whole line of a program that runs as `uid`. Gives back the line it pushed out, for the caller to free once
    // the lock is free again.
    std::string append_program(uint32_t uid, std::string line);

    // Everything kept, in the order it was logged.
    std::vector<uint8_t> copy() const;

    // As much of the end of the kernel's own lines as fits, without the heap.
    std::string_view tail(std::span<char> space) const;

private:
    struct Line {
        uint64_t at = 0;       // how much the kernel had logged before it
        uint64_t order = 0;    // among programs' lines
        std::string text;
    };

    struct Share {
        uint32_t uid = 0;
        bool used = false;
        uint64_t last_order = 0;
        size_t next = 0; // the slot that the next line takes, the oldest once all are full
        std::array<Line, LINES_PER_SHARE> lines{};
    };

    static size_t place_of(uint64_t offset) {
        return offset < KEPT_SIZE ? offset : KEPT_SIZE + (offset - KEPT_SIZE) % RECENT_SIZE;
    }

    Share& share_of(uint32_t uid);

    std::array<uint8_t, KEPT_SIZE + RECENT_SIZE> bytes_{};
    uint64_t written_ = 0;
    uint64_t programs_written_ = 0;
    std::array<Share, SHARES> shares_{};
};

} // namespace log
} // namespace kovra_os
