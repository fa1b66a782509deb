// Whole files of the build machine, for tests, benchmarks and the probe. Failure is a panic.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace support {

std::vector<uint8_t> read_file(std::string_view path);
// Nothing when the file cannot be opened, for paths that a person typed.
std::optional<std::vector<uint8_t>> read_file_if_there(std::string_view path);
void write_file(std::string_view path, base::Bytes bytes);
void write_stdout(base::Bytes bytes);

inline void write_stdout(std::string_view text) {
    write_stdout(base::as_bytes(text));
}

} // namespace support
