// Deflate (RFC 1951) in its zlib wrapper (RFC 1950), for a stream whose size is known beforehand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/function_ref.h"

namespace gfx::png {

// No stream yields more bytes than this for each byte of its own.
constexpr size_t MAX_INFLATE_RATIO = 1032;

// Matches are copied in words, which may reach this far past their end.
constexpr size_t INFLATE_SLACK = 8;

// Inflates into the buffer, whose last INFLATE_SLACK bytes are scratch, and returns the length of the data. A
// compressed block that overruns the buffer is an error; what stored blocks hold beyond it is counted and dropped.
std::optional<size_t> inflate(std::span<const uint8_t> stream, std::span<uint8_t> buffer);

// Takes the inflated data piece by piece, in order; false stops the inflation as an error.
using InflateSink = base::FunctionRef<bool(std::span<const uint8_t> bytes)>;

// Inflates through a window of its own, whatever the size of the data, and hands it to `sink` as it goes. Compressed
// blocks may produce at most `limit` bytes; what stored blocks hold beyond it is counted and dropped. Returns the
// length of the data.
std::optional<size_t> inflate(std::span<const uint8_t> stream, size_t limit, InflateSink sink);

} // namespace gfx::png
