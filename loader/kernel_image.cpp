#include "loader/kernel_image.h"

namespace loader {
namespace {

constexpr Failure UNREADABLE = u"çekirdek yok ya da okunamıyor";
constexpr Failure DAMAGED = u"çekirdek bozuk";
constexpr Failure INCOMPATIBLE = u"çekirdek sürümü uyumsuz";
constexpr Failure TOO_LARGE = u"bellek yetmiyor";

constexpr uint64_t LOWEST_ADDRESS = 0xFFFF'FFFF'8000'0000;
constexpr uint64_t ADDRESS_RANGE = 0x7FFF'F000;

struct ElfHeader {
    static constexpr uint8_t IDENTITY[] = {0x7F, 'E', 'L', 'F', 2, 1, 1}; // 64 bits, little-endian, version 1
    static constexpr uint16_t EXECUTABLE = 2;
    static constexpr uint16_t X86_64 = 62;
    uint8_t identity[16];
    uint16_t type, machine;
    uint32_t version;
    uint64_t entry, segments_offset, sections_offset;
    uint32_t flags;
    uint16_t header_size, segment_size, segment_count, section_size, section_count, names_section;
};

struct ProgramHeader {
    static constexpr uint32_t LOAD = 1;
    static constexpr uint32_t EXECUTE = 1 << 0;
    static constexpr uint32_t WRITE = 1 << 1;
    uint32_t type, flags;
    uint64_t offset, address, physical_address, file_size, memory_size, alignment;
};

bool fits(uint64_t offset, uint64_t size, uint64_t limit) {
    return offset <= limit && size <= limit - offset;
}

// The section table comes last in the file, so a copy that was cut short anywhere fails this test.
bool is_whole_executable(const ElfHeader& header, uint64_t file_size) {
    return __builtin_memcmp(header.identity, ElfHeader::IDENTITY, sizeof ElfHeader::IDENTITY) == 0 &&
           header.type == ElfHeader::EXECUTABLE && header.machine == ElfHeader::X86_64 &&
           header.segment_size == sizeof(ProgramHeader) &&
           fits(header.segments_offset, header.segment_count * sizeof(ProgramHeader), file_size) &&
           fits(header.sections_offset, uint64_t{header.section_count} * header.section_size, file_size);
}

bool is_placeable(const ProgramHeader& segment, uint64_t file_size) {
    return segment.file_size <= segment.memory_size && fits(segment.offset, segment.file_size, file_size) &&
           fits(segment.address - LOWEST_ADDRESS, segment.memory_size, ADDRESS_RANGE);
}

template <size_t N>
bool matches(View<uint64_t> words, size_t index, const uint64_t (&magic)[N]) {
    return words[index] == magic[0] && N <= words.size - index &&
           __builtin_memcmp(&words[index], magic, sizeof magic) == 0;
}

} // namespace

Failure KernelImage::load(const char16_t* path) {
    const View<uint8_t> file = firmware::read_file(path);
    if (file.empty())
        return UNREADABLE;
    const Failure failure = place(file);
    firmware::free(file);
    return failure ? failure : collect_requests();
}

Failure KernelImage::place(View<uint8_t> file) {
    if (file.size < sizeof(ElfHeader))
        return DAMAGED;
    const auto header = loader::load<ElfHeader>(file.items, 0);
    if (!is_whole_executable(header, file.size))
        return DAMAGED;

    ProgramHeader loadable[MOST_SEGMENTS];
    uint64_t end = 0;
    bool entry_is_code = false;
    for (size_t index = 0; index < header.segment_count; ++index) {
        const auto segment =
            loader::load<ProgramHeader>(file.items, header.segments_offset + index * sizeof(ProgramHeader));
        if (segment.type != ProgramHeader::LOAD || segment.memory_size == 0)
            continue;
        if (segment_count_ == MOST_SEGMENTS || segment.address < end || !is_placeable(segment, file.size))
            return DAMAGED;

        const bool executable = segment.flags & ProgramHeader::EXECUTE;
        const bool writable = segment.flags & ProgramHeader::WRITE;
        entry_is_code |= executable && header.entry - segment.address < segment.file_size;
        end = segment.address + segment.memory_size;
        loadable[segment_count_] = segment;
        segments_[segment_count_++] = {segment.address, segment.memory_size, writable, executable};
    }
    if (!entry_is_code)
        return DAMAGED;

    entry_ = header.entry;
    virtual_base_ = page_floor(segments_[0].address);
    const uint64_t size = page_ceil(end) - virtual_base_;
    auto* memory = static_cast<uint8_t*>(firmware::try_allocate(size));
    if (!memory)
        return TOO_LARGE;
    memory_ = {memory, size};

    for (const ProgramHeader& segment : View{loadable, segment_count_})
        __builtin_memcpy(&memory_[segment.address - virtual_base_], &file[segment.offset], segment.file_size);
    return nullptr;
}

View<uint64_t> KernelImage::request_area() const {
    const View<uint64_t> image{reinterpret_cast<uint64_t*>(memory_.items), memory_.size / sizeof(uint64_t)};
    size_t start = 0;
    size_t end = 0;
    for (; end < image.size && !matches(image, end, abi::boot::END_MAGIC); ++end) {
        if (matches(image, end, abi::boot::START_MAGIC))
            start = end;
    }
    return {image.items + start, end - start};
}

Failure KernelImage::collect_requests() {
    constexpr size_t ID_WORD = 2;
    const View<uint64_t> words = request_area();
    const auto room_for = [&](size_t index, size_t size) {
        return reinterpret_cast<uint8_t*>(&words[index]) + size <= memory_.end();
    };

    abi::boot::BaseRevision* revision = nullptr;
    for (size_t index = 0; index < words.size; ++index) {
        if (matches(words, index, abi::boot::REVISION_MAGIC) && room_for(index, sizeof *revision))
            revision = reinterpret_cast<abi::boot::BaseRevision*>(&words[index]);
        if (!matches(words, index, abi::boot::REQUEST_MAGIC))
            continue;
        if (!room_for(index, sizeof(abi::boot::Request<abi::boot::StackSize>)) || request_count_ == MOST_REQUESTS ||
            find_request(&words[index + ID_WORD]))
            return DAMAGED;
        requests_[request_count_++] = &words[index];
    }

    if (!revision || revision->wanted != abi::boot::REVISION)
        return INCOMPATIBLE;
    revision->used = abi::boot::REVISION;
    revision->wanted = 0;
    return nullptr;
}

uint64_t* KernelImage::find_request(const uint64_t* id) const {
    for (uint64_t* request : View{requests_, request_count_}) {
        if (request[2] == id[0] && request[3] == id[1])
            return request;
    }
    return nullptr;
}

} // namespace loader
