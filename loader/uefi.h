// The part of the UEFI interface that the loader calls. Slots it does not use are named `unused`.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace uefi {

using Handle = void*;
using Event = void*;

using Status = uint64_t;
constexpr Status SUCCESS = 0;

struct Guid {
    uint32_t first;
    uint16_t second;
    uint16_t third;
    uint8_t rest[8];

    bool operator==(const Guid&) const = default;
};

enum class MemoryType : uint32_t {
    LoaderCode = 1,
    LoaderData = 2,
    BootServicesCode = 3,
    BootServicesData = 4,
    Conventional = 7,
    Unusable = 8,
    AcpiReclaim = 9,
    AcpiNvs = 10,
};

struct MemoryDescriptor {
    MemoryType type;
    uint64_t physical_start;
    uint64_t virtual_start;
    uint64_t pages;
    uint64_t attributes;
};

constexpr uint32_t ALLOCATE_BELOW_ADDRESS = 1;
constexpr uint32_t SEARCH_BY_PROTOCOL = 2;

struct BootServices {
    uint64_t header[3];
    void* unused0[2];
    Status (*allocate_pages)(uint32_t how, MemoryType type, size_t pages, uint64_t* address);
    Status (*free_pages)(uint64_t address, size_t pages);
    Status (*get_memory_map)(size_t* size, void* map, size_t* key, size_t* descriptor_size, uint32_t* version);
    void* unused1[11];
    Status (*handle_protocol)(Handle handle, const Guid* protocol, void** interface);
    void* unused2[9];
    Status (*exit_boot_services)(Handle image, size_t map_key);
    void* unused3;
    Status (*stall)(size_t microseconds);
    Status (*set_watchdog_timer)(size_t seconds, uint64_t code, size_t data_size, const char16_t* data);
    void* unused4[6];
    Status (*locate_handle_buffer)(uint32_t how, const Guid* protocol, void* key, size_t* count, Handle** handles);
};
static_assert(offsetof(BootServices, handle_protocol) == 0x98 && offsetof(BootServices, locate_handle_buffer) == 0x138);

struct Key {
    static constexpr uint16_t UP = 1;
    static constexpr uint16_t DOWN = 2;
    uint16_t scan_code;
    char16_t character;
};

struct TextInput {
    void* unused;
    Status (*read_key_stroke)(TextInput* self, Key* key);
};

struct TextOutput {
    void* unused0;
    Status (*output_string)(TextOutput* self, const char16_t* text);
    Status (*test_string)(TextOutput* self, const char16_t* text);
    void* unused1[2];
    Status (*set_attribute)(TextOutput* self, size_t attribute);
    Status (*clear_screen)(TextOutput* self);
    Status (*set_cursor_position)(TextOutput* self, size_t column, size_t row);
    Status (*enable_cursor)(TextOutput* self, bool visible);
};

struct ConfigurationTable {
    static constexpr Guid ACPI_2{0x8868E871, 0xE4F1, 0x11D3, {0xBC, 0x22, 0x00, 0x80, 0xC7, 0x3C, 0x88, 0x81}};
    static constexpr Guid ACPI_1{0xEB9D2D30, 0x2D88, 0x11D3, {0x9A, 0x16, 0x00, 0x90, 0x27, 0x3F, 0xC1, 0x4D}};
    Guid kind;
    const void* table;
};

struct SystemTable {
    uint64_t header[3];
    void* unused0[3];
    TextInput* console_in;
    void* unused1;
    TextOutput* console_out;
    void* unused2[3];
    BootServices* boot_services;
    size_t table_count;
    ConfigurationTable* tables;
};
static_assert(offsetof(SystemTable, boot_services) == 0x60);

struct LoadedImage {
    static constexpr Guid GUID{0x5B1B31A1, 0x9562, 0x11D2, {0x8E, 0x3F, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
    uint32_t revision;
    void* unused[2];
    Handle device;
};

// One node; the next follows `length` bytes further.
struct DevicePath {
    static constexpr Guid GUID{0x09576E91, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
    static constexpr uint8_t MEDIA = 4;
    static constexpr uint8_t END = 0x7F;
    uint8_t type;
    uint8_t subtype;
    uint8_t length[2];
};

struct File {
    static constexpr uint64_t READ = 1;
    static constexpr uint64_t END_POSITION = UINT64_MAX;
    uint64_t revision;
    Status (*open)(File* self, File** opened, const char16_t* path, uint64_t mode, uint64_t attributes);
    Status (*close)(File* self);
    void* unused0;
    Status (*read)(File* self, size_t* size, void* buffer);
    void* unused1;
    Status (*get_position)(File* self, uint64_t* position);
    Status (*set_position)(File* self, uint64_t position);
};

struct FileSystem {
    static constexpr Guid GUID{0x964E5B22, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
    uint64_t revision;
    Status (*open_volume)(FileSystem* self, File** root);
};

struct BlockMedia {
    uint32_t id;
    bool removable;
    bool present;
    bool logical_partition;
    bool read_only;
    bool write_caching;
    uint32_t block_size;
};

struct BlockIo {
    static constexpr Guid GUID{0x964E5B21, 0x6459, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
    uint64_t revision;
    BlockMedia* media;
    void* unused;
    Status (*read_blocks)(BlockIo* self, uint32_t media_id, uint64_t block, size_t size, void* buffer);
};

enum class PixelFormat : uint32_t { Rgbx, Bgrx, BitMask, BltOnly };

struct ModeInfo {
    uint32_t version;
    uint32_t width;
    uint32_t height;
    PixelFormat format;
    uint32_t red_mask, green_mask, blue_mask, reserved_mask;
    uint32_t pixels_per_row;
};

struct GraphicsState {
    uint32_t mode_count;
    uint32_t mode;
    ModeInfo* info;
    size_t info_size;
    uint64_t framebuffer;
    size_t framebuffer_size;
};

struct GraphicsOutput {
    static constexpr Guid GUID{0x9042A9DE, 0x23DC, 0x4A38, {0x96, 0xFB, 0x7A, 0xDE, 0xD0, 0x80, 0x51, 0x6A}};
    Status (*query_mode)(GraphicsOutput* self, uint32_t mode, size_t* size, ModeInfo** info);
    Status (*set_mode)(GraphicsOutput* self, uint32_t mode);
    void* unused;
    GraphicsState* state;
};

struct ActiveEdid {
    static constexpr Guid GUID{0xBD8C1056, 0x9F36, 0x44EC, {0x92, 0xA8, 0xA6, 0x33, 0x7F, 0x81, 0x79, 0x86}};
    uint32_t size;
    const uint8_t* bytes;
};

} // namespace uefi
