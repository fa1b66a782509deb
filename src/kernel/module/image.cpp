#include "kernel/module/image.h"

#include <algorithm>

namespace kernel::module {
namespace {

using base::load_le;

namespace dynamic {
constexpr size_t TAG = 0, VALUE = 8, SIZE = 16;

constexpr uint64_t END = 0, RELA = 7, RELA_SIZE = 8, RELA_ENTRY_SIZE = 9;

// Libraries, constructors, and relocation tables of other forms: a module that needs one would run wrongly.
constexpr uint64_t NEEDED = 1, INIT = 12, REL = 17, JUMP_RELOCATIONS = 23, INIT_ARRAY = 25, RELR = 36;
constexpr uint64_t UNSUPPORTED[] = {NEEDED, INIT, REL, JUMP_RELOCATIONS, INIT_ARRAY, RELR};
} // namespace dynamic

namespace relocation {
constexpr size_t OFFSET = 0, KIND = 8, ADDEND = 16, SIZE = 24;

constexpr uint64_t NONE = 0, RELATIVE = 8;
} // namespace relocation

std::string_view complaint_about(elf::ImageError error) {
    const bool wrong_kind = error == elf::ImageError::NotElf || error == elf::ImageError::Unsupported;
    return wrong_kind ? "not a module (needs x86_64 ET_DYN)" : to_string(error);
}

base::Result<base::Bytes> find_relocations(const Image& image) {
    const std::optional<elf::Segment>& table = image.layout.dynamic;
    if (!table)
        return {};

    base::Reader entries{
        TRY_OR(base::slice(image.bytes.span(), table->address, table->memory_size), "invalid dynamic table")};
    uint64_t start = 0;
    uint64_t size = 0;
    while (const auto entry = entries.take(dynamic::SIZE)) {
        const auto tag = load_le<uint64_t>(*entry, dynamic::TAG);
        const auto value = load_le<uint64_t>(*entry, dynamic::VALUE);
        if (tag == dynamic::END)
            break;
        if (std::ranges::contains(dynamic::UNSUPPORTED, tag) ||
            (tag == dynamic::RELA_ENTRY_SIZE && value != relocation::SIZE))
            return std::unexpected("module needs imports or constructors");

        if (tag == dynamic::RELA)
            start = value;
        if (tag == dynamic::RELA_SIZE)
            size = value;
    }
    return TRY_OR(base::slice(image.bytes.span(), start, size), "invalid relocation table");
}

base::Result<> relocate(Image& image, uint64_t address) {
    base::Reader entries{TRY(find_relocations(image))};
    while (const auto entry = entries.take(relocation::SIZE)) {
        const auto kind = load_le<uint64_t>(*entry, relocation::KIND);
        if (kind == relocation::NONE)
            continue;
        if (kind != relocation::RELATIVE)
            return std::unexpected("unsupported relocation");

        const auto offset = load_le<uint64_t>(*entry, relocation::OFFSET);
        const auto target =
            TRY_OR(base::slice(image.bytes.span(), offset, sizeof address), "relocation outside the image");
        base::store_le<uint64_t>(target, 0, address + load_le<uint64_t>(*entry, relocation::ADDEND));
    }
    return {};
}

} // namespace

base::Result<Image> build_image(base::Bytes file, uint64_t address) {
    Image image{TRY(elf::parse_relocatable(file).transform_error(complaint_about))};
    const uint64_t size = image.layout.segments.back().end_page();
    if (size > MAX_IMAGE_BYTES)
        return std::unexpected("module too large");

    image.bytes = TRY_OR(base::Buffer<>::create(size), "out of memory");
    for (const elf::Segment& segment : image.layout.segments) {
        if (segment.file_size != 0)
            base::copy(image.bytes.span().subspan(segment.address),
                       file.subspan(segment.file_offset, segment.file_size));
    }

    TRY(relocate(image, address));
    return image;
}

} // namespace kernel::module
