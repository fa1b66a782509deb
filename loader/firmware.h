// The firmware's services in the shape the loader wants them: memory, protocols and files.
#pragma once

#include "loader/uefi.h"
#include "loader/view.h"

namespace loader {

constexpr uint64_t PAGE_SIZE = 4096;

constexpr uint64_t page_floor(uint64_t address) {
    return address & ~(PAGE_SIZE - 1);
}

constexpr uint64_t page_ceil(uint64_t address) {
    return page_floor(address + PAGE_SIZE - 1);
}

// What went wrong, in the words that the menu shows; null when nothing did.
using Failure = const char16_t*;

namespace firmware {

extern uefi::Handle IMAGE;
extern uefi::SystemTable* SYSTEM;

inline uefi::BootServices& services() {
    return *SYSTEM->boot_services;
}

// Zeroed pages that end at or below `highest`; null when there are none.
void* try_allocate(uint64_t size, uint64_t highest = UINT32_MAX, uefi::MemoryType type = uefi::MemoryType::LoaderData);

// For the loader's own small needs, below 4 GiB. A machine that lacks even these stops with a message.
void* allocate(uint64_t size);

template <class T>
T* allocate(size_t count = 1) {
    return static_cast<T*>(allocate(count * sizeof(T)));
}

void free(View<uint8_t> pages);

template <class Protocol>
Protocol* protocol(uefi::Handle handle) {
    void* interface = nullptr;
    const uefi::Status status = services().handle_protocol(handle, &Protocol::GUID, &interface);
    return status == uefi::SUCCESS ? static_cast<Protocol*>(interface) : nullptr;
}

View<uefi::Handle> handles_with(const uefi::Guid& protocol);

// The partition that the loader was started from.
uefi::Handle boot_volume();

bool file_exists(const char16_t* path);

// A whole file of the boot volume; empty when it cannot be read.
View<uint8_t> read_file(const char16_t* path);

// The ACPI root pointer, or null.
const void* rsdp();

// Writes text on the firmware's console. Its serial terminal shows only ASCII and its fonts end at Latin-1, so the
// Turkish letters are written without their marks: the screen and the serial line read the same.
void print(const char16_t* text);

[[noreturn]] void stop(Failure failure);

} // namespace firmware
} // namespace loader
