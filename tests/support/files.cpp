#include "tests/support/files.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>

#include "base/panic.h"

namespace support {
namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File open_if_there(std::string_view path, const char* mode) {
    return {std::fopen(std::string(path).c_str(), mode), std::fclose};
}

File open(std::string_view path, const char* mode) {
    File file = open_if_there(path, mode);
    if (!file)
        base::panic("cannot open {}", path);
    return file;
}

std::vector<uint8_t> read_all(FILE* file) {
    // A disk image is copied in one piece from a mapping of the file where its size is known: growing or zeroing a
    // buffer of many MiB first costs more than the check that reads it, most of all in the sanitized build.
    // Whatever follows (a pipe, or a file that grew meanwhile) is read a chunk at a time.
    struct stat status{};
    std::vector<uint8_t> contents;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        const auto size = static_cast<size_t>(status.st_size);
        void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(file), 0);
        if (mapped != MAP_FAILED) {
            const auto* const start = static_cast<const uint8_t*>(mapped);
            contents.assign(start, start + size);
            munmap(mapped, size);
            std::fseek(file, static_cast<long>(size), SEEK_SET);
        }
    }
    std::array<uint8_t, 65536> chunk;
    while (const size_t length = std::fread(chunk.data(), 1, chunk.size(), file))
        contents.insert(contents.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(length));
    return contents;
}

void write_all(FILE* file, base::Bytes bytes) {
    base::ensure(bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1, "cannot write");
}

} // namespace

std::vector<uint8_t> read_file(std::string_view path) {
    return read_all(open(path, "rb").get());
}

std::optional<std::vector<uint8_t>> read_file_if_there(std::string_view path) {
    const File file = open_if_there(path, "rb");
    return file ? std::optional{read_all(file.get())} : std::nullopt;
}

void write_file(std::string_view path, base::Bytes bytes) {
    write_all(open(path, "wb").get(), bytes);
}

void write_stdout(base::Bytes bytes) {
    write_all(stdout, bytes);
}

} // namespace support
