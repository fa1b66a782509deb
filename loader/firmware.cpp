#include "loader/firmware.h"

// The compiler calls these for copies and initialisers.
extern "C" {

void* memset(void* start, int value, size_t size) {
    void* next = start;
    size_t words = size / 8;
    size_t bytes = size % 8;
    const uint64_t pattern = static_cast<uint8_t>(value) * 0x0101010101010101u;
    asm volatile("rep stosq" : "+D"(next), "+c"(words) : "a"(pattern) : "memory");
    asm volatile("rep stosb" : "+D"(next), "+c"(bytes) : "a"(pattern) : "memory");
    return start;
}

void* memcpy(void* to, const void* from, size_t size) {
    void* next = to;
    size_t words = size / 8;
    size_t bytes = size % 8;
    asm volatile("rep movsq" : "+D"(next), "+S"(from), "+c"(words) : : "memory");
    asm volatile("rep movsb" : "+D"(next), "+S"(from), "+c"(bytes) : : "memory");
    return to;
}

int memcmp(const void* first, const void* second, size_t size) {
    const auto* left = static_cast<const uint8_t*>(first);
    const auto* right = static_cast<const uint8_t*>(second);
    for (size_t index = 0; index < size; ++index) {
        if (left[index] != right[index])
            return left[index] - right[index];
    }
    return 0;
}

} // extern "C"

namespace loader::firmware {

uefi::Handle IMAGE;
uefi::SystemTable* SYSTEM;

namespace {

uefi::File* open(const char16_t* path) {
    static uefi::File* root;
    if (!root) {
        auto* file_system = protocol<uefi::FileSystem>(boot_volume());
        if (!file_system || file_system->open_volume(file_system, &root) != uefi::SUCCESS)
            return nullptr;
    }
    uefi::File* file;
    return root->open(root, &file, path, uefi::File::READ, 0) == uefi::SUCCESS ? file : nullptr;
}

View<uint8_t> read_all(uefi::File* file) {
    uint64_t size;
    if (file->set_position(file, uefi::File::END_POSITION) != uefi::SUCCESS ||
        file->get_position(file, &size) != uefi::SUCCESS || file->set_position(file, 0) != uefi::SUCCESS || size == 0)
        return {};

    const View<uint8_t> contents{static_cast<uint8_t*>(try_allocate(size)), size};
    if (!contents.items)
        return {};
    if (file->read(file, &size, contents.items) == uefi::SUCCESS && size == contents.size)
        return contents;
    free(contents);
    return {};
}

} // namespace

void* try_allocate(uint64_t size, uint64_t highest, uefi::MemoryType type) {
    uint64_t address = highest;
    size = page_ceil(size);
    if (services().allocate_pages(uefi::ALLOCATE_BELOW_ADDRESS, type, size / PAGE_SIZE, &address) != uefi::SUCCESS)
        return nullptr;
    return memset(reinterpret_cast<void*>(address), 0, size);
}

void* allocate(uint64_t size) {
    void* pages = try_allocate(size);
    if (!pages)
        stop(u"Bellek yetmiyor.");
    return pages;
}

void free(View<uint8_t> pages) {
    if (!pages.empty())
        services().free_pages(reinterpret_cast<uint64_t>(pages.items), page_ceil(pages.size) / PAGE_SIZE);
}

View<uefi::Handle> handles_with(const uefi::Guid& protocol) {
    View<uefi::Handle> handles;
    const uefi::Status status =
        services().locate_handle_buffer(uefi::SEARCH_BY_PROTOCOL, &protocol, nullptr, &handles.size, &handles.items);
    return status == uefi::SUCCESS ? handles : View<uefi::Handle>{};
}

uefi::Handle boot_volume() {
    return protocol<uefi::LoadedImage>(IMAGE)->device;
}

bool file_exists(const char16_t* path) {
    uefi::File* file = open(path);
    if (file)
        file->close(file);
    return file != nullptr;
}

View<uint8_t> read_file(const char16_t* path) {
    uefi::File* file = open(path);
    if (!file)
        return {};
    const View<uint8_t> contents = read_all(file);
    file->close(file);
    return contents;
}

const void* rsdp() {
    const void* older = nullptr;
    for (const uefi::ConfigurationTable& entry : View{SYSTEM->tables, SYSTEM->table_count}) {
        if (entry.kind == uefi::ConfigurationTable::ACPI_2)
            return entry.table;
        if (entry.kind == uefi::ConfigurationTable::ACPI_1)
            older = entry.table;
    }
    return older;
}

namespace {

char16_t plain(char16_t letter) {
    constexpr char16_t MARKED[] = u"ıİşŞğĞöÖüÜçÇ";
    constexpr char16_t PLAIN[] = u"iIsSgGoOuUcC";
    for (size_t index = 0; MARKED[index]; ++index) {
        if (letter == MARKED[index])
            return PLAIN[index];
    }
    return letter < 0x80 ? letter : u'?';
}

} // namespace

void print(const char16_t* text) {
    char16_t piece[64];
    while (*text) {
        size_t length = 0;
        while (*text && length + 1 < sizeof piece / sizeof piece[0])
            piece[length++] = plain(*text++);
        piece[length] = 0;
        SYSTEM->console_out->output_string(SYSTEM->console_out, piece);
    }
}

void stop(Failure failure) {
    print(failure);
    for (;;)
        asm volatile("hlt");
}

} // namespace loader::firmware
