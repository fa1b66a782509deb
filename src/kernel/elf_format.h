// Reading program files: the headers of an ELF executable or module, and the "#!" line of a script. Nothing here
// touches a file or a page table, so it also runs on the host.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "memory/address_space.h"

namespace kernel::elf {

// The headers must lie in this much of the start of a file.
constexpr size_t HEAD_SIZE = 4096;

constexpr uint64_t MAX_IMAGE_BYTES = 256 * 1024 * 1024;

enum class ImageError : uint8_t { NotElf, Unsupported, InvalidSegment, OutOfMemory, TooLarge };

std::string_view to_string(ImageError error);

struct Segment {
    uint64_t address;
    uint64_t memory_size;
    uint64_t file_offset;
    uint64_t file_size;
    memory::Protection protection;

    uint64_t first_page() const { return memory::page_floor(address); }
    uint64_t end_page() const { return memory::page_ceil(address + memory_size); }
};

// The segments lie inside the file and inside the image area, in ascending order, and no two share a page.
struct Layout {
    uint64_t entry;
    std::vector<Segment> segments;
    std::optional<Segment> dynamic; // the table that leads to the relocations
};

std::expected<Layout, ImageError> parse(base::Bytes head, uint64_t file_size);

// For a position-independent file, whose addresses count from 0.
std::expected<Layout, ImageError> parse_relocatable(base::Bytes file);

bool is_script(base::Bytes head);

// The words of a script's first line, of which the first is an absolute path; nothing when it is not, or when the line
// is longer than 255 bytes.
std::optional<std::vector<std::string_view>> interpreter_command(base::Bytes head);

} // namespace kernel::elf
