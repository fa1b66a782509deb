#include "drivers/rtc.h"

#include "arch/x86_64/port.h"
#include "arch/x86_64/tsc.h"
#include "base/release.h"
#include "log/log.h"
#include "sync/spin_lock.h"

namespace drivers::rtc {

constinit std::atomic<int64_t> CORRECTION{0};
constinit std::atomic<bool> SYNCHRONIZED{false};

namespace {

using namespace arch::x86_64;

constexpr uint16_t INDEX_PORT = 0x70;
constexpr uint16_t DATA_PORT = 0x71;
constexpr uint8_t INDEX_BITS = 0x7F; // the top bit would mask the NMI

enum Index : uint8_t { SECOND = 0, MINUTE = 2, HOUR = 4, DAY = 7, MONTH = 8, YEAR = 9, STATUS_A = 10, STATUS_B = 11 };

constexpr uint8_t UPDATING = 1 << 7; // in STATUS_A
constexpr uint8_t HOURS_24 = 1 << 1; // in STATUS_B
constexpr uint8_t BINARY = 1 << 2;   // in STATUS_B
constexpr uint8_t AFTERNOON = 1 << 7;

constexpr uint64_t LONGEST_UPDATE_NS = 10 * tsc::NS_PER_MS;

// Each reading of the ports waits on a slow bus with interrupts off, and file systems ask on every write.
constexpr uint64_t FRESH_NS = 2 * tsc::NS_PER_MS;

struct Reading {
    std::optional<int64_t> seconds;
    uint64_t taken_ns;
};

constinit sync::SpinLock<> PORTS;
constinit sync::SpinLock<Reading> LATEST;

DateTime read_fields() {
    const uint8_t format = read_cmos(STATUS_B);
    const auto decode = [&](uint8_t raw) -> uint8_t { return format & BINARY ? raw : raw / 16 * 10 + raw % 16; };

    const uint8_t raw_hour = read_cmos(HOUR);
    const uint8_t hour = decode(raw_hour & ~AFTERNOON);
    return {.year = static_cast<uint16_t>(2000 + decode(read_cmos(YEAR))),
            .month = decode(read_cmos(MONTH)),
            .day = decode(read_cmos(DAY)),
            .hour = static_cast<uint8_t>(format & HOURS_24 ? hour : hour % 12 + (raw_hour & AFTERNOON ? 12 : 0)),
            .minute = decode(read_cmos(MINUTE)),
            .second = decode(read_cmos(SECOND))};
}

// The chip may tick between two fields, so a reading counts only when the next one agrees with it.
std::optional<int64_t> read_chip() {
    constexpr int ATTEMPTS = 4;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        if (!tsc::spin_until(LONGEST_UPDATE_NS, [] { return !(read_cmos(STATUS_A) & UPDATING); }))
            continue;
        const DateTime time = read_fields();
        if (time == read_fields() && time == DateTime::from_unix(time.to_unix()))
            return time.to_unix();
    }
    return std::nullopt;
}

std::optional<int64_t> chip_seconds() {
    if (const Reading latest = *LATEST.lock(); latest.seconds && tsc::now_ns() - latest.taken_ns < FRESH_NS)
        return latest.seconds;
    const Reading fresh{read_chip(), tsc::now_ns()};
    *LATEST.lock() = fresh;
    return fresh.seconds;
}

} // namespace

uint8_t read_cmos(uint8_t index) {
    const auto ports = PORTS.lock();
    port::outb(INDEX_PORT, index & INDEX_BITS);
    return port::inb(DATA_PORT);
}

void write_cmos(uint8_t index, uint8_t value) {
    const auto ports = PORTS.lock();
    port::outb(INDEX_PORT, index & INDEX_BITS);
    port::outb(DATA_PORT, value);
}

std::optional<DateTime> now() {
    return DateTime::from_unix(TRY(chip_seconds()) + CORRECTION);
}

std::optional<int64_t> set_unix_time(int64_t seconds) {
    if (!base::clock_can_be_right(seconds))
        return std::nullopt;
    const int64_t correction = seconds - TRY(chip_seconds());
    CORRECTION = correction;
    SYNCHRONIZED = true;
    return correction;
}

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    const DateTime time = TRY_OR(now(), "clock unreadable");
    detail.write("{}", time);
    // It is shown as it is, since nothing better is known yet; only the network time may correct it.
    if (!base::clock_can_be_right(time.to_unix()))
        log::serial("rtc: the clock reads {}, before this system was made: it is wrong until the network sets it\n", time);
    return {};
}

} // namespace drivers::rtc
