#include "loader/memory_map.h"

#include "loader/paging.h"

namespace loader {
namespace {

using abi::boot::MemoryEntry;
using abi::boot::MemoryType;

// For the descriptors that the loader's own allocations add.
constexpr size_t SPARE_BYTES = 8 * PAGE_SIZE;

// Firmware events may change the map between reading it and leaving.
constexpr int EXIT_ATTEMPTS = 8;

MemoryType translate(uefi::MemoryType type) {
    switch (type) {
    case uefi::MemoryType::Conventional: return MemoryType::Usable;
    case uefi::MemoryType::LoaderCode:
    case uefi::MemoryType::LoaderData:
    case uefi::MemoryType::BootServicesCode:
    case uefi::MemoryType::BootServicesData: return MemoryType::LoaderReclaimable;
    case uefi::MemoryType::AcpiReclaim: return MemoryType::AcpiReclaimable;
    case uefi::MemoryType::AcpiNvs: return MemoryType::AcpiNvs;
    case uefi::MemoryType::Unusable: return MemoryType::Bad;
    }
    return MemoryType::Reserved;
}

} // namespace

MemoryMap::MemoryMap() {
    firmware::services().get_memory_map(&size_, nullptr, &key_, &descriptor_size_, &descriptor_version_);
    buffer_ = {firmware::allocate<uint8_t>(size_ + SPARE_BYTES), size_ + SPARE_BYTES};

    // Each of the two holes adds itself and may split one descriptor.
    most_entries_ = buffer_.size / sizeof(uefi::MemoryDescriptor) + 4;
    entries_.items = firmware::allocate<MemoryEntry>(most_entries_);
}

void MemoryMap::refresh() {
    size_ = buffer_.size;
    if (firmware::services().get_memory_map(&size_, buffer_.items, &key_, &descriptor_size_, &descriptor_version_) !=
        uefi::SUCCESS)
        firmware::stop(u"UEFI bellek düzenini vermiyor.");
}

void MemoryMap::exit_boot_services() {
    for (int attempt = 0; attempt < EXIT_ATTEMPTS; ++attempt) {
        refresh();
        if (firmware::services().exit_boot_services(firmware::IMAGE, key_) == uefi::SUCCESS)
            return;
    }
    firmware::stop(u"UEFI denetimi devretmiyor.");
}

void MemoryMap::add(uint64_t base, uint64_t end, MemoryType type, View<const MemoryEntry> holes) {
    if (base >= end)
        return;
    if (!holes.empty()) {
        const uint64_t hole_end = holes[0].base + holes[0].length;
        const View<const MemoryEntry> others{holes.items + 1, holes.size - 1};
        add(base, end < holes[0].base ? end : holes[0].base, type, others);
        add(base > hole_end ? base : hole_end, end, type, others);
        return;
    }

    size_t place = entries_.size++;
    for (; place > 0 && entries_[place - 1].base > base; --place)
        entries_[place] = entries_[place - 1];
    entries_[place] = {base, end - base, type};
}

View<MemoryEntry> MemoryMap::entries(const MemoryEntry& kernel, const MemoryEntry& screen) {
    const MemoryEntry holes[] = {kernel, screen};
    entries_.size = 0;
    for (const MemoryEntry& hole : holes)
        add(hole.base, hole.base + hole.length, hole.type);
    for (size_t offset = 0; offset < size_; offset += descriptor_size_) {
        const auto range = load<uefi::MemoryDescriptor>(buffer_.items, offset);
        add(range.physical_start, range.physical_start + range.pages * PAGE_SIZE, translate(range.type), {holes, 2});
    }

    View<MemoryEntry> joined{entries_.items, 1};
    for (const MemoryEntry& next : View{entries_.items + 1, entries_.size - 1}) {
        MemoryEntry& last = joined[joined.size - 1];
        if (last.type == next.type && last.base + last.length == next.base)
            last.length += next.length;
        else
            joined[joined.size++] = next;
    }
    return joined;
}

abi::boot::EfiMemoryMap MemoryMap::as_the_firmware_gave_it() const {
    return {.address = reinterpret_cast<uint64_t>(direct_mapped(buffer_.items)),
            .size = size_,
            .descriptor_size = descriptor_size_,
            .descriptor_version = descriptor_version_};
}

} // namespace loader
