#include "tests/support/files.h"

#include <cstdio>
#include <memory>
#include <string>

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
    base::Writer contents;
    std::array<uint8_t, 65536> chunk;
    while (const size_t length = std::fread(chunk.data(), 1, chunk.size(), file))
        contents.put(std::span(chunk).first(length));
    return contents.finish();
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
