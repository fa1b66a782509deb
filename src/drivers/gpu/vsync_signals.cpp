#include "drivers/gpu/vsync_signals.h"

#include <algorithm>
#include <array>

#include "drivers/gpu/vsync.h"
#include "log/log.h"

namespace drivers::gpu::vsync {

constinit std::atomic<uint64_t> SOURCE{NONE};
constinit std::atomic<uint32_t> PERIOD_US{0};
constinit std::atomic<bool> ENABLED{true};

namespace {

// Intel's display registers, as they are for pipe A; each further pipe's lie one stride on.
constexpr uint32_t PIPE_COUNT = 3;
constexpr uint32_t PIPE_STRIDE = 0x1000;
constexpr uint32_t PIPE_VERTICAL_TOTAL = 0x6000C;
constexpr uint32_t PIPE_SCAN_LINE = 0x70000;
constexpr uint32_t PIPE_CONFIGURATION = 0x70008;
constexpr uint32_t PANEL_VERTICAL_TOTAL = 0x6F00C; // of a built-in panel, whichever pipe feeds it
constexpr uint32_t PIPE_ENABLED = 1u << 31;
constexpr uint32_t LINE_MASK = 0x1FFF;
constexpr uint32_t NOT_ANSWERING = 0xFFFFFFFF;
constexpr uint32_t FEWEST_ACTIVE_LINES = 480;

constexpr uint8_t VGA_IN_RETRACE = 1 << 3;

constexpr uint64_t NS_PER_US = 1000;
constexpr uint64_t MEASURING_NS = 100'000'000;
constexpr size_t FEWEST_EDGES = 4;
constexpr size_t MOST_EDGES = 32;
constexpr uint64_t SHORTEST_PERIOD_US = 4'000;
constexpr uint64_t LONGEST_PERIOD_US = 34'000;
constexpr uint64_t LONGEST_WAITED_PERIOD_US = 40'000;
constexpr uint32_t MAX_TIMEOUTS = 8;

constinit uint32_t DSL = 0;          // the offset of the chosen pipe's scan-line register
constinit uint32_t ACTIVE_LINES = 0; // the scan lines from this one on are the blank
constinit std::atomic<uint32_t> TIMEOUTS{0};

bool in_blank(Signals& signals, uint64_t source) {
    if (source == INTEL_SCAN_LINE)
        return (signals.read_intel(DSL) & LINE_MASK) >= ACTIVE_LINES;
    return (signals.read_vga_status() & VGA_IN_RETRACE) != 0;
}

// The mean time from edge to edge, if it is a display's and the edges are evenly spaced.
std::optional<uint32_t> steady_period(std::span<const uint64_t> edges) {
    uint64_t shortest = UINT64_MAX;
    uint64_t longest = 0;
    for (size_t i = 1; i < edges.size(); ++i) {
        shortest = std::min(shortest, edges[i] - edges[i - 1]);
        longest = std::max(longest, edges[i] - edges[i - 1]);
    }

    const uint64_t mean = (edges.back() - edges.front()) / (edges.size() - 1);
    if (mean < SHORTEST_PERIOD_US * NS_PER_US || mean > LONGEST_PERIOD_US * NS_PER_US || longest - shortest > mean / 10)
        return std::nullopt;
    return mean / NS_PER_US;
}

bool try_source(Signals& signals, Source source) {
    const auto period = measure(signals, [&] { return in_blank(signals, source); });
    if (period) {
        PERIOD_US = *period;
        SOURCE = source;
    }
    return period.has_value();
}

uint32_t rate_hz() {
    return (1'000'000 + PERIOD_US / 2) / PERIOD_US;
}

std::optional<uint32_t> active_lines(Signals& signals, uint32_t pipe) {
    for (const uint32_t offset : {PIPE_VERTICAL_TOTAL + pipe * PIPE_STRIDE, PANEL_VERTICAL_TOTAL}) {
        const uint32_t timing = signals.read_intel(offset);
        const uint32_t lines = (timing & LINE_MASK) + 1;
        if (timing != NOT_ANSWERING && lines >= FEWEST_ACTIVE_LINES)
            return lines;
    }
    return std::nullopt;
}

bool probe_intel(Signals& signals, uint32_t display_height) {
    const auto device = signals.intel_device();
    for (uint32_t pipe = 0; device && pipe < PIPE_COUNT; ++pipe) {
        const uint32_t configuration = signals.read_intel(PIPE_CONFIGURATION + pipe * PIPE_STRIDE);
        if (configuration == NOT_ANSWERING || !(configuration & PIPE_ENABLED))
            continue;

        DSL = PIPE_SCAN_LINE + pipe * PIPE_STRIDE;
        ACTIVE_LINES = active_lines(signals, pipe).value_or(display_height);
        if (try_source(signals, INTEL_SCAN_LINE)) {
            log::serial("vsync: Intel {:04x} pipe {}, {} active lines, {} Hz\n", *device, static_cast<char>('A' + pipe),
                        ACTIVE_LINES, rate_hz());
            return true;
        }
        log::serial("vsync: Intel pipe {} scanline counter not usable\n", pipe);
    }
    return false;
}

} // namespace

std::optional<uint32_t> measure(Signals& signals, base::FunctionRef<bool()> in_blank) {
    std::array<uint64_t, MOST_EDGES> edges;
    size_t edge_count = 0;
    uint64_t polls = 0;
    uint64_t hits = 0;

    const uint64_t deadline = signals.now_ns() + MEASURING_NS;
    for (bool was_blank = in_blank(); edge_count < edges.size() && signals.now_ns() < deadline; ++polls) {
        const bool is_blank = in_blank();
        if (is_blank && !was_blank)
            edges[edge_count++] = signals.now_ns();
        hits += is_blank;
        was_blank = is_blank;
    }

    const bool stuck_in_blank = 3 * hits > polls;
    if (edge_count < FEWEST_EDGES || stuck_in_blank)
        return std::nullopt;
    return steady_period(std::span(edges).first(edge_count));
}

void choose_source(Signals& signals, uint32_t display_height) {
    SOURCE = NONE;
    TIMEOUTS = 0;
    if (probe_intel(signals, display_height))
        return;

    if (try_source(signals, VGA_RETRACE))
        log::serial("vsync: VGA retrace bit, {} Hz\n", rate_hz());
    else
        log::serial("vsync: no vertical blank source, presenting without vsync\n");
}

void wait_for_blank(Signals& signals) {
    const uint64_t source = SOURCE;
    if (source == NONE || !ENABLED)
        return;

    const uint64_t period_us = std::clamp<uint64_t>(PERIOD_US, SHORTEST_PERIOD_US, LONGEST_WAITED_PERIOD_US);
    const uint64_t deadline = signals.now_ns() + period_us * NS_PER_US * 3 / 2;
    do {
        if (in_blank(signals, source)) {
            TIMEOUTS = 0;
            return;
        }
        __builtin_ia32_pause();
    } while (signals.now_ns() < deadline);

    if (++TIMEOUTS == MAX_TIMEOUTS) {
        SOURCE = NONE;
        log::serial("vsync: no vertical blank for {} frames, disabled\n", MAX_TIMEOUTS);
    }
}

} // namespace drivers::gpu::vsync
