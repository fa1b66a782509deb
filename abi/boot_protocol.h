// What passes between the boot loader and the kernel. The kernel's image holds requests; the loader finds them by their
// magic words and points each at a response. Pointers lie in the direct map unless they are called physical.
#pragma once

#include <stddef.h> // the loader has no C++ library
#include <stdint.h>

namespace abi::boot {

constexpr uint64_t REVISION = 3;

// The longest "cmdline" of the boot settings. The shell refuses a longer one, and the loader takes only the whole words
// of a longer one within it, so that the words it adds after them fit on the kernel's command line too.
constexpr size_t MAX_SETTINGS_CMDLINE_BYTES = 3000;

constexpr uint64_t REVISION_MAGIC[] = {0xF9562B2D5C95A6C8, 0x6A7B384944536BDC};
constexpr uint64_t REQUEST_MAGIC[] = {0xC7B1DD30DF4C8B88, 0x0A82E883A194F07B};

// When present, only what lies between the last start and the first end is looked at.
constexpr uint64_t START_MAGIC[] = {0xF6B8F4B39DE7D1AE, 0xFAB91A6940FCB9CF, 0x785C6ED015D3E316, 0x181E920A7852B9D9};
constexpr uint64_t END_MAGIC[] = {0xADC0E0531BB10D03, 0x9572709F31764C62};

struct BaseRevision {
    uint64_t magic = REVISION_MAGIC[0];
    uint64_t used = REVISION_MAGIC[1]; // the loader stores the revision it used
    uint64_t wanted = REVISION;        // and clears this when it supports it
};

// The loader writes `response` behind the compiler's back: declare requests volatile.
template <class Response>
struct Request {
    uint64_t magic[2] = {REQUEST_MAGIC[0], REQUEST_MAGIC[1]};
    uint64_t id[2] = {Response::ID[0], Response::ID[1]};
    uint64_t revision = 0;
    Response* response = nullptr;
    uint64_t argument = 0; // only StackSize and Processors have one
};

struct DirectMap {
    static constexpr uint64_t ID[] = {0x48DCF1CB8AD2B852, 0x63984E959A98244B};
    uint64_t revision;
    uint64_t offset;
};

struct ColorField {
    uint8_t size;
    uint8_t shift;
};

struct Framebuffer {
    static constexpr uint8_t RGB = 1;
    uint64_t address;
    uint64_t width;
    uint64_t height;
    uint64_t pitch;
    uint16_t bits_per_pixel;
    uint8_t model;
    ColorField red, green, blue;
    uint8_t unused[7];
    uint64_t edid_size;
    const uint8_t* edid;
};
static_assert(sizeof(Framebuffer) == 64);

struct Framebuffers {
    static constexpr uint64_t ID[] = {0x9D5827DCD881DD75, 0xA3148604F6FAB11B};
    uint64_t revision;
    uint64_t count;
    Framebuffer** list;
};

// The direct map covers Usable, LoaderReclaimable, Executable and Framebuffer memory and nothing else.
enum class MemoryType : uint64_t {
    Usable,
    Reserved,
    AcpiReclaimable,
    AcpiNvs,
    Bad,
    LoaderReclaimable,
    Executable,
    Framebuffer,
};

struct MemoryEntry {
    uint64_t base; // physical
    uint64_t length;
    MemoryType type;
};

struct MemoryMap {
    static constexpr uint64_t ID[] = {0x67CF3D9D378A806F, 0xE304ACDFC50C3C62};
    uint64_t revision;
    uint64_t count;
    MemoryEntry** list; // sorted by base
};

// The request's argument is the size of every processor's stack in bytes.
struct StackSize {
    static constexpr uint64_t ID[] = {0x224EF0460A8E8926, 0xE1CB0FC25F46EA3D};
    uint64_t revision;
};

struct ExecutableAddress {
    static constexpr uint64_t ID[] = {0x71BA76863CC55F63, 0xB2644A48C516A487};
    uint64_t revision;
    uint64_t physical_base;
    uint64_t virtual_base;
};

struct CommandLine {
    static constexpr uint64_t ID[] = {0x4B161536E598651E, 0xB390AD4A2F1F303A};
    uint64_t revision;
    const char* text;
};

// To release a parked processor, write `argument` and then store `jump_address` with release order.
struct Processor {
    uint32_t acpi_uid;
    uint32_t lapic_id;
    uint64_t reserved;
    void (*jump_address)(Processor*);
    uint64_t argument;
};

// The request's argument may be X2APIC, to have that mode switched on where it exists.
struct Processors {
    static constexpr uint64_t ID[] = {0x95A67B819A1B857E, 0xA0B61B723B6A73E0};
    static constexpr uint32_t X2APIC = 1 << 0;
    uint64_t revision;
    uint32_t flags; // X2APIC when the mode is on, which the firmware may have decided
    uint32_t boot_lapic_id;
    uint64_t count;
    Processor** list; // the boot processor too
};

struct Rsdp {
    static constexpr uint64_t ID[] = {0xC5E77B6B397E7B43, 0x27637845ACCDCF3C};
    uint64_t revision;
    uint64_t physical;
};

struct EfiSystemTable {
    static constexpr uint64_t ID[] = {0x5CEBA5163EAAF6D6, 0x0A6981610CF65FCC};
    uint64_t revision;
    uint64_t physical;
};

struct EfiMemoryMap {
    static constexpr uint64_t ID[] = {0x7DF62A431D6872D5, 0xA4FCDFB3E57306C8};
    uint64_t revision;
    uint64_t address;
    uint64_t size;
    uint64_t descriptor_size;
    uint64_t descriptor_version;
};

} // namespace abi::boot
