// The ELF64 file header and program headers, as far as static executables and modules use them.
#include "kernel/elf_format.h"

#include <algorithm>

#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"

namespace kernel::elf {
namespace {

using base::load_le;

constexpr std::string_view MAGIC = "\x7F"
                                   "ELF";
constexpr std::string_view SCRIPT_MARK = "#!";
constexpr size_t MAX_SCRIPT_LINE = 255;

namespace file_header {
constexpr size_t SIZE = 64;
constexpr size_t CLASS = 4, ENCODING = 5, TYPE = 16, MACHINE = 18, ENTRY = 24;
constexpr size_t TABLE_OFFSET = 32, TABLE_ENTRY_SIZE = 54, TABLE_ENTRY_COUNT = 56;

constexpr uint8_t CLASS_64 = 2;
constexpr uint8_t LOW_BYTE_FIRST = 1;
constexpr uint16_t EXECUTABLE = 2;
constexpr uint16_t RELOCATABLE = 3;
constexpr uint16_t X86_64 = 62;
} // namespace file_header

namespace program_header {
constexpr size_t SIZE = 56;
constexpr size_t TYPE = 0, FLAGS = 4, FILE_OFFSET = 8, ADDRESS = 16, FILE_SIZE = 32, MEMORY_SIZE = 40;

constexpr uint32_t LOAD = 1, DYNAMIC = 2, INTERPRETER = 3;
constexpr uint32_t EXECUTE = 1, WRITE = 2;
} // namespace program_header

std::expected<base::Bytes, ImageError> find_program_headers(base::Bytes head, uint16_t file_type) {
    using namespace file_header;

    if (head.size() < SIZE || !base::as_text(head).starts_with(MAGIC))
        return std::unexpected(ImageError::NotElf);
    if (head[CLASS] != CLASS_64 || head[ENCODING] != LOW_BYTE_FIRST || load_le<uint16_t>(head, TYPE) != file_type ||
        load_le<uint16_t>(head, MACHINE) != X86_64 || load_le<uint16_t>(head, TABLE_ENTRY_SIZE) != program_header::SIZE)
        return std::unexpected(ImageError::Unsupported);

    const size_t size = load_le<uint16_t>(head, TABLE_ENTRY_COUNT) * program_header::SIZE;
    return TRY_OR(base::slice(head, load_le<uint64_t>(head, TABLE_OFFSET), size), ImageError::InvalidSegment);
}

std::optional<memory::Protection> protection_for(uint32_t flags) {
    using namespace program_header;

    switch (flags & (EXECUTE | WRITE)) {
    case 0: return memory::Protection::ReadOnly;
    case WRITE: return memory::Protection::ReadWrite;
    case EXECUTE: return memory::Protection::Executable;
    default: return std::nullopt;
    }
}

bool fits(uint64_t start, uint64_t length, uint64_t end) {
    return start <= end && length <= end - start;
}

std::optional<Segment> parse_segment(base::Bytes header, uint64_t file_size) {
    using namespace program_header;

    const Segment segment{
        .address = load_le<uint64_t>(header, ADDRESS),
        .memory_size = load_le<uint64_t>(header, MEMORY_SIZE),
        .file_offset = load_le<uint64_t>(header, FILE_OFFSET),
        .file_size = load_le<uint64_t>(header, FILE_SIZE),
        .protection = TRY(protection_for(load_le<uint32_t>(header, FLAGS))),
    };

    const bool in_file = segment.file_size == 0 || fits(segment.file_offset, segment.file_size, file_size);
    if (!in_file || segment.file_size > segment.memory_size ||
        !fits(segment.address, segment.memory_size, memory::USER_MAPPINGS_BASE))
        return std::nullopt;
    return segment;
}

bool holds_code_at(const Segment& segment, uint64_t address) {
    return segment.protection == memory::Protection::Executable && address - segment.address < segment.memory_size;
}

std::expected<Layout, ImageError> parse_layout(base::Bytes head, uint64_t file_size, uint16_t file_type) {
    const bool is_static = file_type == file_header::EXECUTABLE;
    base::Reader headers{TRY(find_program_headers(head, file_type))};
    Layout layout{load_le<uint64_t>(head, file_header::ENTRY)};
    uint64_t lowest_free_page = is_static ? memory::USER_IMAGE_BASE : 0;
    uint64_t image_size = 0;

    while (const auto header = headers.take(program_header::SIZE)) {
        const auto type = load_le<uint32_t>(*header, program_header::TYPE);
        if ((type == program_header::DYNAMIC && is_static) || type == program_header::INTERPRETER)
            return std::unexpected(ImageError::Unsupported);
        if (type == program_header::DYNAMIC)
            layout.dynamic = TRY_OR(parse_segment(*header, file_size), ImageError::InvalidSegment);
        if (type != program_header::LOAD || load_le<uint64_t>(*header, program_header::MEMORY_SIZE) == 0)
            continue;

        const auto segment = parse_segment(*header, file_size);
        if (!segment || segment->first_page() < lowest_free_page)
            return std::unexpected(ImageError::InvalidSegment);

        lowest_free_page = segment->end_page();
        image_size += segment->end_page() - segment->first_page();
        layout.segments.push_back(*segment);
    }

    if (image_size > MAX_IMAGE_BYTES)
        return std::unexpected(ImageError::TooLarge);
    if (std::ranges::none_of(layout.segments, [&](const Segment& part) { return holds_code_at(part, layout.entry); }))
        return std::unexpected(ImageError::InvalidSegment);
    return layout;
}

} // namespace

std::string_view to_string(ImageError error) {
    switch (error) {
    case ImageError::NotElf: return "not an ELF executable";
    case ImageError::Unsupported: return "unsupported ELF (needs static x86_64 ET_EXEC)";
    case ImageError::InvalidSegment: return "invalid program segment";
    case ImageError::OutOfMemory: return "out of memory";
    case ImageError::TooLarge: return "arguments or image too large";
    }
    std::unreachable();
}

std::expected<Layout, ImageError> parse(base::Bytes head, uint64_t file_size) {
    return parse_layout(head, file_size, file_header::EXECUTABLE);
}

std::expected<Layout, ImageError> parse_relocatable(base::Bytes file) {
    return parse_layout(file, file.size(), file_header::RELOCATABLE);
}

bool is_script(base::Bytes head) {
    return base::as_text(head).starts_with(SCRIPT_MARK);
}

std::optional<std::vector<std::string_view>> interpreter_command(base::Bytes head) {
    // A longer first line is refused rather than cut: cut, it could name another interpreter or lose arguments.
    const std::string_view text = base::as_text(head);
    const std::string_view first_line = text.substr(0, text.find('\n'));
    if (first_line.size() > MAX_SCRIPT_LINE)
        return std::nullopt;
    const std::string_view line = TRY(base::strip_prefix(first_line, SCRIPT_MARK));
    if (!base::utf8::is_valid(line))
        return std::nullopt;

    auto words = base::words(line);
    if (words.empty() || !words.front().starts_with('/'))
        return std::nullopt;
    return words;
}

} // namespace kernel::elf
