// What a firmware table may ask of the kernel. Each bound is far above what real tables need; passing one is an
// ordinary evaluation error, so no table can hang the machine or use up its stack or heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace aml::limits {

constexpr uint64_t EVALUATION_NS = 10'000'000'000;
// One call of the kernel's into the firmware, within the time of its evaluation.
constexpr uint64_t METHOD_NS = 2'000'000'000;
// A method that used up its time is left alone for a while, and then tried again: an embedded controller that is busy
// at boot answers later. While it keeps running out, the rest doubles, up to the longest.
constexpr uint64_t FIRST_REST_NS = 5'000'000'000;
constexpr uint64_t LONGEST_REST_NS = 320'000'000'000;
constexpr uint32_t STEPS_PER_CLOCK_READ = 1024;
constexpr uint32_t LOOP_TURNS = 2'000'001;
constexpr uint64_t STALL_US = 100;
constexpr uint64_t SLEEP_MS = 2000;

constexpr uint32_t CALL_DEPTH = 48;
constexpr size_t ALIAS_LINKS = 8;
// References followed in one store.
constexpr size_t REFERENCE_LINKS = 64;
// Packages and references inside one another. It bounds the recursion of copying, printing and freeing a value.
constexpr size_t VALUE_NESTING = 24;

// One buffer, string or field.
constexpr size_t VALUE_BYTES = 1 << 20;
constexpr size_t PACKAGE_ELEMENTS = 1 << 16;
// All values together.
constexpr size_t MEMORY_BYTES = 16 << 20;
constexpr size_t NODES = 1 << 17;

// A value's debug text is cut after about this many bytes in the log.
constexpr size_t LOGGED_VALUE_BYTES = 4096;

} // namespace aml::limits
