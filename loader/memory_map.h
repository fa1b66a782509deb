// The firmware's memory map, and the kernel's view of it.
#pragma once

#include "abi/boot_protocol.h"
#include "loader/firmware.h"

namespace loader {

class MemoryMap {
public:
    // Sets aside all the room it will need: allocating later would change the map.
    MemoryMap();

    // Reads the firmware's map afresh.
    void refresh();

    // Ends the firmware's boot services and keeps the map as they left it.
    void exit_boot_services();

    // Sorted, with neighbours of one type joined. The two given ranges replace what the firmware says of them.
    View<abi::boot::MemoryEntry> entries(const abi::boot::MemoryEntry& kernel, const abi::boot::MemoryEntry& screen);

    size_t most_entries() const { return most_entries_; }
    abi::boot::EfiMemoryMap as_the_firmware_gave_it() const;

private:
    void add(uint64_t base, uint64_t end, abi::boot::MemoryType type, View<const abi::boot::MemoryEntry> holes = {});

    View<uint8_t> buffer_;
    size_t size_ = 0;
    size_t key_ = 0;
    size_t descriptor_size_ = sizeof(uefi::MemoryDescriptor);
    uint32_t descriptor_version_ = 0;

    View<abi::boot::MemoryEntry> entries_;
    size_t most_entries_;
};

} // namespace loader
